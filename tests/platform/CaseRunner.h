#pragma once

// A small runner for tables of cases, with the standard library only (the Windows build of the
// platform tests has no test framework). Each case passes when none of its expectations failed;
// the run ends with the line "platform: N passed, N failed".

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class CaseRunner {
public:
    /// Runs one case; `body` reports what it found through expect().
    void run(const std::string& name, const std::function<void()>& body) {
        current_.clear();
        body();
        if (current_.empty()) {
            ++passed_;
            return;
        }
        ++failed_;
        std::printf("FAILED %s\n", name.c_str());
        for (const std::string& f : current_) std::printf("    %s\n", f.c_str());
    }
    /// A case that cannot run here, with the reason.
    void skip(const std::string& name, const std::string& why) {
        ++skipped_;
        std::printf("skipped %s: %s\n", name.c_str(), why.c_str());
    }
    void expect(bool ok, const std::string& what) {
        if (!ok) current_.push_back(what);
    }
    /// Prints the closing line; the process's exit status.
    int finish() const {
        std::printf("platform: %d passed, %d failed", passed_, failed_);
        if (skipped_) std::printf(", %d skipped", skipped_);
        std::printf("\n");
        std::fflush(stdout);
        return failed_ ? 1 : 0;
    }

private:
    std::vector<std::string> current_;
    int passed_ = 0, failed_ = 0, skipped_ = 0;
};
