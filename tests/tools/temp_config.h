#pragma once

// A configuration of the test's own: XDG_CONFIG_HOME and XDG_CONFIG_DIRS (two station folders,
// the first the station's own) in a temporary folder, and helpers to place settings files there and
// to run the tool.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::testing {

class TempConfig {
public:
    TempConfig() : dir_(std::make_unique<QTemporaryDir>()) {
        // Searchable by the unprivileged account the reading tests run as.
        ::chmod(QFile::encodeName(dir_->path()).constData(), 0755);
        qputenv("XDG_CONFIG_HOME", (root() + "/config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (root() + "/xdg1:" + root() + "/xdg2").toUtf8());
        // The station's own folder, which the environment cannot take away: the first entry.
        qputenv("VELMORA_TEST_STATION_DIR", (root() + "/xdg1").toUtf8());
    }
    QString root() const { return dir_->path(); }
    QString userFile() const { return root() + "/config/Velmora/velmora.conf"; }
    QString stationFile(int entry = 1) const {
        return root() + QStringLiteral("/xdg%1/Velmora/velmora.conf").arg(entry);
    }

    static bool write(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static unsigned mode(const QString& path) {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs as an ordinary account for its lifetime when the tests run as root, who can read any
// file and enter any folder, so that unreadable settings are unreadable here too.
class Unprivileged {
public:
    Unprivileged() : wasRoot_(::geteuid() == 0) {
        if (wasRoot_) {
            dropped_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        }
    }
    ~Unprivileged() {
        if (wasRoot_) {
            [[maybe_unused]] const int u = ::seteuid(0);
            [[maybe_unused]] const int g = ::setegid(0);
        }
    }
    // False when permissions cannot be made to bite (root, and the switch failed).
    bool effective() const { return !wasRoot_ || dropped_; }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool wasRoot_;
    bool dropped_ = false;
};

struct ToolRun {
    int code = -1; // -1 when it did not exit normally
    QByteArray out;
    QByteArray err;
};

// Runs the tool with the test's environment and the given changes to it.
inline ToolRun runTool(const QStringList& args, const QByteArray& input = {},
                       const QStringList& environment = {}, rlim_t addressSpaceKiB = 0) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment) {
        const auto equals = variable.indexOf(QLatin1Char('='));
        env.insert(variable.left(equals), variable.mid(equals + 1));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(QStringLiteral(VELMORA_CREDENTIALS_TOOL));
    process.setArguments(args);
    if (addressSpaceKiB != 0) {
        // What ulimit -v does.
        process.setChildProcessModifier([addressSpaceKiB] {
            const rlimit limit{addressSpaceKiB * 1024, addressSpaceKiB * 1024};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
    process.start();
    process.write(input);
    process.closeWriteChannel();
    // Hashing takes a fraction of a second; the bound only keeps a hung tool from hanging the
    // test.
    process.waitForFinished(120000);
    ToolRun run;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

} // namespace velmora::testing
