#include "PgCluster.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

/// Starts the process's private server before the first test and stops it after the last.
class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(cluster_.start(&error)) << error.toStdString();
        server::PgCluster::setShared(&cluster_);
    }
    void TearDown() override {
        server::PgCluster::setShared(nullptr);
        cluster_.stop();
    }

private:
    server::PgCluster cluster_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ServerEnvironment);
    return RUN_ALL_TESTS();
}
