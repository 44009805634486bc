#pragma once

#include "FixtureDb.h"
#include "engine/BatchMode.h"
#include "demo/DemoBackOffice.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

/// A program folder over the demo back office built around 15 June 2024 (report period May, the
/// month before April): ALIASES.INI leads alias LB to it and TEVRA_HOME names it while the object lives.
class DemoHome {
public:
    /// `scale` and `clientId` as the demo generator takes them (the standard report by default).
    explicit DemoHome(int scale = 1, const QString& clientId = {}) {
        demo::GeneratorOptions options;
        options.today = QDate(2024, 6, 15);
        options.scale = scale;
        if (!clientId.isEmpty()) options.clientId = clientId;
        EXPECT_TRUE(fixture_.generateDemoData(options)) << fixture_.error().toStdString();
        QFile aliases(path(QStringLiteral("ALIASES.INI")));
        EXPECT_TRUE(aliases.open(QIODevice::WriteOnly));
        aliases.write("[LB]\nDRIVER=SQLITE\nDATABASE=" + fixture_.path().toUtf8() + "\n");
        qputenv("TEVRA_HOME", home_.path().toUtf8());
    }
    ~DemoHome() { qunsetenv("TEVRA_HOME"); }

    QString path(const QString& name) const { return home_.filePath(name); }
    QString folder() const { return home_.path(); }
    /// The demo back office's database file.
    QString database() const { return fixture_.path(); }

    /// The batch mode with `arguments`, as the program in this folder.
    int run(const QStringList& arguments) const { return runBatch(arguments, path(QStringLiteral("tevra"))); }

    /// A report of one month into `out`; `extra` options appended.
    int report(const char* from, const char* to, const QString& out, const QStringList& extra = {}) const {
        return run(QStringList{QStringLiteral("--batch"), QStringLiteral("--from"), QLatin1String(from),
                               QStringLiteral("--to"), QLatin1String(to), QStringLiteral("--out"), out,
                               QStringLiteral("--unsectored"), QStringLiteral("continue")} +
                   extra);
    }

private:
    FixtureDb fixture_;
    QTemporaryDir home_;
};
