// velmora-credentials: sets, clears and checks the operator credentials setting of a station.
// The password is never stored, shown or logged: only its Argon2id hash is written.
#include "core/hashed_credentials.h"
#include "settings/credentials_setting.h"
#include "tools/credentials_texts.h"
#include "tools/password_prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringList>
#include <QTranslator>

#include <cerrno>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <sodium.h>

using namespace velmora;

namespace {

// These values are the tool's interface to scripts and match the list in ToolText::help(). kFailed
// also covers a password that could not be hashed, and kMalformed also covers a well-formed hash
// that this process lacks the memory to check.
enum Exit { kOk = 0, kNotSet = 1, kUsage = 2, kMalformed = 3, kFailed = 4 };

void say(const QString& text) {
    writeText(text.toStdString() + "\n");
}
// Returns the code it is given, so a command can report and leave in one statement. Errors go to
// standard error under the tool's name, which keeps them apart from the results that say() writes
// to standard output.
int fail(const QString& text, int code = kFailed) {
    writeText("velmora-credentials: " + text.toStdString() + "\n", true);
    return code;
}

// clear() alone only sets the length to zero and leaves the characters in the buffer, so they are
// overwritten first. sodium_memzero is used because a compiler may drop a plain memset on memory
// that is not read again.
void wipe(std::string& secret) {
    if (!secret.empty()) {
        sodium_memzero(secret.data(), secret.size());
    }
    secret.clear();
}

// Why the sign-in field could never hold this password; empty when it could.
QString passwordProblem(const std::string& password) {
    // NUL is valid UTF-8, so the decoder below would let it through; it needs a test of its own.
    if (password.find('\0') != std::string::npos) {
        return ToolText::tr("the password holds a NUL character, which the sign-in field cannot "
                            "take");
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // fromRawData wraps the password's bytes without copying them, which is fine here because they
    // are read within this statement. hasError() means something only after this conversion has
    // run.
    const QString text = utf8(QByteArray::fromRawData(password.data(), qsizetype(password.size())));
    if (utf8.hasError()) {
        return ToolText::tr("the password is not UTF-8 text");
    }
    // The length is counted in UTF-16 units, not in bytes: an "é" is two bytes but counts one, and
    // an emoji of four bytes counts two.
    if (text.size() > kMaxFieldChars) {
        return ToolText::tr("the password is longer than the 32,767 characters the sign-in field "
                            "holds");
    }
    return {};
}

// What an empty password means at sign-in.
QString emptyPasswordNote(const std::string& user) {
    // With an empty name too, the stored setting accepts just what an absent one does, hence the
    // pointer to clear. With a name, the empty password is a real choice and is only pointed out.
    return user.empty()
               ? ToolText::tr("Note: an empty user name and password are what sign-in accepts "
                              "when nothing is set; \"velmora-credentials clear\" removes the "
                              "setting instead.")
               : ToolText::tr("Note: the password is empty: sign-in takes the user name with an "
                              "empty password field.");
}

// Why writing or removing failed, and, for the station's setting, who may change it.
QString failure(const SettingsError& error, bool system) {
    QString text = ToolText::whatFailed(error);
    // The hint is added only when the system refused for lack of rights and the station's file was
    // meant; for the user's own file, running as root or administrator would be the wrong advice.
    if (system && (error.error == EACCES || error.error == EPERM)) {
#ifdef _WIN32
        text += ToolText::tr("; the station's setting is changed from a prompt run as "
                             "administrator");
#else
        text += ToolText::tr("; the station's setting is changed as root");
#endif
    }
    return text;
}

// A setting somewhere else that the program uses instead of the one just written or removed.
void noteWhatApplies(const CredentialsFiles& files, const QString& changed) {
    // The files are read again after the change, so the answer reflects the new state. If the user
    // clears their own file while a station file exists, the station's is named. An unusable file
    // is reported as well, since it still applies and refuses every sign-in.
    const StoredCredentials applies = readCredentials(files);
    if (applies.state != StoredCredentials::Absent && applies.file != changed) {
        say(ToolText::tr("Note: the setting in %1 is the one the program uses.").arg(applies.file));
    }
}

// Goes through name, password, checks, hash and write in that order. writeCredentials is the only
// step that touches the setting, so each refusal before it can say that nothing was changed. A
// missing user means "ask", whereas an empty one, as from --user "", counts as given.
int setCommand(const CredentialsFiles& files, bool system, std::optional<std::string> user,
               bool passwordStdin) {
    const QString file = system ? files.systemTarget() : files.user;
    if (!user) {
        const PromptAnswer asked =
            askTerminal(ToolText::tr("Operator user name: ").toStdString(), false);
        if (asked.outcome == PromptAnswer::NoTerminal) {
            return fail(ToolText::tr("no terminal to ask for the user name; give it with --user"),
                        kUsage);
        }
        if (asked.outcome == PromptAnswer::NoInput) {
            return fail(ToolText::tr("no input for the user name; nothing was changed"), kUsage);
        }
        user = asked.text;
    }
    // Tested for names from either source, and before the password is asked for, so that nobody
    // types a password twice for a name that is then refused.
    if (!isStorableUserName(*user)) {
        return fail(ToolText::tr("the sign-in field cannot hold this user name (UTF-8, at most "
                                 "32,767 characters, no control characters but tab); nothing was "
                                 "changed"),
                    kUsage);
    }
    std::string password;
    if (passwordStdin) {
        // Empty input fails, but a lone line break is read as an empty password and accepted. A
        // last line without a line break still counts.
        if (!std::getline(std::cin, password) && password.empty()) {
            return fail(ToolText::tr("no password on standard input"), kUsage);
        }
        // getline removes only the "\n", so a file with Windows line ends would otherwise make
        // "abc\r" the password instead of "abc".
        if (!password.empty() && password.back() == '\r') {
            password.pop_back();
        }
    } else {
        PromptAnswer first = askTerminal(ToolText::tr("Password: ").toStdString(), true);
        if (first.outcome == PromptAnswer::NoTerminal) {
            return fail(ToolText::tr("no terminal to ask for the password; use --password-stdin"),
                        kUsage);
        }
        // Starts out as NoInput, so when the first prompt was not answered the second is skipped
        // and still counts as unanswered.
        PromptAnswer second;
        if (first.outcome == PromptAnswer::Line) {
            second = askTerminal(ToolText::tr("Password again: ").toStdString(), true);
        }
        const bool answered =
            first.outcome == PromptAnswer::Line && second.outcome == PromptAnswer::Line;
        // Compared before the wipes below: afterwards both strings are empty and any two passwords
        // would seem equal.
        const bool same = answered && first.text == second.text;
        password = first.text;
        wipe(first.text);
        wipe(second.text);
        // Tested before the comparison result, because same is false here too. No answer ends with
        // kUsage, two different answers with kFailed.
        if (!answered) {
            wipe(password);
            return fail(ToolText::tr("no input for the password; nothing was changed"), kUsage);
        }
        if (!same) {
            wipe(password);
            return fail(ToolText::tr("the two passwords differ; nothing was changed"));
        }
    }
    if (const QString problem = passwordProblem(password); !problem.isEmpty()) {
        wipe(password);
        return fail(ToolText::tr("%1; nothing was changed").arg(problem), kUsage);
    }
    // Noted now because wipe() empties the string, after which every password would look empty.
    const bool emptyPassword = password.empty();
    const auto hash = hashPassword(password);
    // Wiped before the result is looked at, so the failure path and the success path both leave
    // with the plain password gone.
    wipe(password);
    if (!hash) {
        return fail(ToolText::tr("the password could not be hashed (out of memory?); nothing was "
                                 "changed"));
    }
    // The last argument is true for the user's own file and false for the station's;
    // prepareCommand passes the same flag for the folder.
    const SettingsError error = writeCredentials(file, *user, *hash, !system);
    if (!error.ok()) {
        return fail(failure(error, system));
    }
    say(ToolText::tr("Operator credentials set in %1").arg(file));
    if (emptyPassword) {
        say(emptyPasswordNote(*user));
    }
    noteWhatApplies(files, file);
    return kOk;
}

// Finding no file is a success: removed stays false, the message says there was nothing to clear,
// and the exit code is still 0. The note afterwards matters here, since removing one file can
// leave another in force.
int clearCommand(const CredentialsFiles& files, bool system) {
    const QString file = system ? files.systemTarget() : files.user;
    bool removed = false;
    const SettingsError error = clearCredentials(file, &removed);
    if (!error.ok()) {
        return fail(failure(error, system));
    }
    say(removed ? ToolText::tr("Operator credentials cleared: %1 removed").arg(file)
                : ToolText::tr("No operator credentials in %1; nothing to clear").arg(file));
    noteWhatApplies(files, file);
    return kOk;
}

// Works on the folder of the same file that set would write, so a later set finds it in place. No
// setting changes, so there is nothing to note about which one applies.
int prepareCommand(const CredentialsFiles& files, bool system) {
    const QString file = system ? files.systemTarget() : files.user;
    const SettingsError error = prepareCredentialsFolder(file, !system);
    if (!error.ok()) {
        return fail(ToolText::whatFailed(error));
    }
    // Only the folder part is shown: for /etc/xdg/Velmora/velmora.conf that is /etc/xdg/Velmora.
    say(ToolText::tr("Settings folder ready: %1")
            .arg(QDir::toNativeSeparators(QFileInfo(file).path())));
    return kOk;
}

// Judges in two stages: first the state found when the file was read, then, for a valid one,
// whether its hash can be checked in this process. The caller decides which files were looked at.
int checkCommand(const StoredCredentials& stored) {
    switch (stored.state) {
    case StoredCredentials::Absent:
        say(ToolText::tr("Not set: sign-in accepts only two empty fields."));
        return kNotSet;
    case StoredCredentials::Valid:
        break;
    case StoredCredentials::Malformed:
        say(ToolText::tr("Present in %1 but unusable: %2. Every sign-in is refused.")
                .arg(stored.file, ToolText::whyUnusable(stored)));
        return kMalformed;
    }
    // Stops a state that matched no case above from going on to the hash check.
    if (stored.state != StoredCredentials::Valid) {
        return kFailed;
    }
    const QString user = QString::fromStdString(stored.user);
    // Checking the empty password tells both whether sign-in can check one at all here and
    // whether the field may be left empty.
    switch (checkPassword(stored.hash, "")) {
    // Exits like an unusable file, because the effect on sign-in is the same. The cost is held in
    // KiB and shown in whole MiB: 65536 KiB reads as 64.
    case PasswordCheck::NoMemory:
        say(ToolText::tr("Set in %1 for the user name \"%2\", but checking a password against "
                         "its hash needs %3 MiB of memory, more than this process may use. "
                         "Every sign-in is refused.")
                .arg(stored.file, user)
                .arg(passwordHashCost(stored.hash)->memoryKiB / 1024));
        return kMalformed;
    case PasswordCheck::Match:
        say(ToolText::tr("Set in %1 for the user name \"%2\"; the password hash is well-formed.")
                .arg(stored.file, user));
        say(emptyPasswordNote(stored.user));
        return kOk;
    // The usual result: the check could run, and the password is not empty, so no note is needed.
    case PasswordCheck::Mismatch:
        break;
    }
    say(ToolText::tr("Set in %1 for the user name \"%2\"; the password hash is well-formed.")
            .arg(stored.file, user));
    return kOk;
}

} // namespace

// The translator goes in before any text is built, and help is answered before the hashing library
// starts, so it works even where that fails. Options are read before the command name is judged,
// and the command's return value becomes the exit code.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Embedded in the program; English, the texts' own language, when none fits the locale.
    QTranslator translator;
    if (translator.load(QLocale(), QStringLiteral("velmora-credentials"), QStringLiteral("_"),
                        QStringLiteral(":/i18n"))) {
        // Qt keeps only a pointer, so the translator has to live as long as texts are asked for;
        // as a local of main it does.
        QCoreApplication::installTranslator(&translator);
    }
    // The arguments as given: a user name must reach the checks in its own bytes, not with
    // what is not UTF-8 replaced.
    std::vector<std::string> raw(argv + 1, argv + argc);
    // The program's name is dropped here as it is from raw, so the two lists line up item by item.
    QStringList args = QCoreApplication::arguments().mid(1);
    // Help wins wherever it stands, even after other options or in the place of a --user value. A
    // call with no arguments shows the same text but ends as a usage error, and waits for Enter if
    // the console would close with it.
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) ||
        args.contains(QStringLiteral("-h"))) {
        writeText(ToolText::help().toStdString());
        if (args.isEmpty()) {
            holdOwnConsole(ToolText::tr("Press Enter to close this window.").toStdString() + "\n");
        }
        return args.isEmpty() ? kUsage : kOk;
    }
    if (raw.size() != std::size_t(args.size())) {
        raw.clear(); // not expected; the decoded arguments then stand
    }
#ifdef _WIN32
    // Windows hands main its arguments in the ANSI code page, where a Cyrillic name is lost;
    // the decoded ones come from the UTF-16 command line, the user's own.
    raw.clear();
#endif
    // sodium_init returns 1 when the library was already started, so only a negative value is a
    // failure.
    if (sodium_init() < 0) {
        return fail(ToolText::tr("the hashing library could not start"));
    }
    const QString command = args.takeFirst();
    bool system = false, passwordStdin = false;
    std::optional<std::string> user;
    // The index in raw of the next item still in args; the command itself was raw[0].
    std::size_t at = 1;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        ++at;
        // Accepted with every command, while --user and --password-stdin are known only to set.
        // With another command they are reported as unknown options, and so is a --user that ends
        // the line without a value.
        if (option == QLatin1String("--system")) {
            system = true;
        } else if (option == QLatin1String("--password-stdin") && command == QLatin1String("set")) {
            passwordStdin = true;
        } else if (option == QLatin1String("--user") && command == QLatin1String("set") &&
                   !args.isEmpty()) {
            // For "set --user Ann --system", at is 2 once --user is taken, so raw[2] is "Ann"; the
            // step after it moves at to 3, in line with args again. An empty raw means the decoded
            // argument is used. If --user is repeated, the last one counts.
            user = raw.empty() ? args.first().toStdString() : raw[at];
            args.removeFirst();
            ++at;
        } else {
            return fail(ToolText::tr("unknown option %1 (see --help)").arg(option), kUsage);
        }
    }
    const CredentialsFiles files = CredentialsFiles::standard();
    if (command == QLatin1String("set")) {
        return setCommand(files, system, user, passwordStdin);
    }
    if (command == QLatin1String("clear")) {
        return clearCommand(files, system);
    }
    if (command == QLatin1String("prepare")) {
        return prepareCommand(files, system);
    }
    if (command == QLatin1String("check")) {
        // With --system only the station's setting is examined; without it the same lookup runs
        // that noteWhatApplies uses to find the setting in force.
        return checkCommand(system ? readStationCredentials(files) : readCredentials(files));
    }
    return fail(ToolText::tr("unknown command %1 (see --help)").arg(command), kUsage);
}
