/*
 * Turns the tool's help, and the result structs of the settings code, into sentences for the
 * operator. Nothing is kept between calls: the texts are looked up through tr() at each call, so
 * main installs its translator before it asks for one. A StoredCredentials that was read but
 * cannot be used goes through whyUnusable, and a SettingsError from writing, removing or preparing
 * goes through whatFailed. Both return a bare clause, without capital or full stop, which the
 * caller sets into a line of its own, and both return an empty string when there is nothing to
 * explain.
 */
#include "tools/credentials_texts.h"

namespace velmora {

namespace {

// Both switches below pass their error numbers through here, so a system error reads the same
// whether it came from reading a setting or from writing one.
QString systemError(int error) {
    return systemErrorText(error);
}

} // namespace

// The platform pieces are chosen at compile time and then set into one common frame. Each literal
// is also the key its translation is found by, so changing even a space in one leaves that piece
// in English until the translation is updated.
QString ToolText::help() {
    // One text for both platforms but for these pieces, each of whole lines.
#ifdef _WIN32
    const QString system =
        tr(R"(                    (from a command prompt run as administrator) the file under
                    %PROGRAMDATA%, for check the station's file alone)");
    // UTF-8 is asked for on standard input alone here, because a name given as an argument or
    // typed at the console reaches the tool as UTF-16 and is converted by the tool itself.
    const QString fieldRule = tr(
        R"(A user name or password must be text of at most 32,767 characters that the sign-in field
can hold (UTF-8 on standard input): no NUL, and no control characters in the name other
than tab.)");
    const QString noInput = tr(
        R"(  2  usage error, no input (Ctrl+Z), or a user name or password the sign-in field cannot hold)");
    const QString interrupted =
        tr(R"(Ended at a prompt by Ctrl+C, Ctrl+Break or closing the console, the tool restores the
console's echo, changes nothing and ends as Windows ends it.)");
    // The percent signs of %PROGRAMDATA% and %APPDATA% survive formatting, since arg() takes only
    // a percent sign followed by a number (or L and a number) as a place to fill.
    const QString files = tr(
        R"(  %PROGRAMDATA%\Velmora\velmora.conf  the station's (C:\ProgramData by default); a folder
                                       the tool creates there can be changed by
                                       administrators only and read by every user
  %APPDATA%\Velmora\velmora.conf      the user's, in the user's own profile
The station's file, when it is there, is the one used, else the user's. A file that is there
in any form but does not hold a usable user name and password hash refuses every sign-in;
only when there is none at all does sign-in accept two empty fields.)");
#else
    const QString system =
        tr(R"(                    (as root) the file under /etc/xdg, for check the station's files
                    alone)");
    const QString fieldRule = tr(
        R"(A user name or password must be UTF-8 text of at most 32,767 characters that the sign-in
field can hold: no NUL, and no control characters in the name other than tab.)");
    const QString noInput = tr(
        R"(  2  usage error, no input, or a user name or password the sign-in field cannot hold)");
    const QString interrupted = tr(
        R"(Ended at a prompt by Ctrl-C or SIGINT, SIGTERM, SIGHUP or SIGQUIT, the tool restores the
terminal's echo, changes nothing and ends by that signal.)");
    // The order of the paths is the order of search, which the sentences below them rely on: the
    // first station file found wins over later ones and over the user's.
    const QString files = tr(
        R"(  /etc/xdg/Velmora/velmora.conf          the station's, mode 0644 in a folder of mode 0755;
                                          it binds every account, whatever the environment
  $XDG_CONFIG_DIRS/Velmora/velmora.conf  further station files, looked at after it, in order
  $XDG_CONFIG_HOME/Velmora/velmora.conf  the user's (~/.config by default), mode 0600 in a
                                          folder of mode 0700
The first station file that is there is the one used, else the user's. A file that is there in
any form but does not hold a usable user name and password hash refuses every sign-in; only
when there is none at all does sign-in accept two empty fields.)");
#endif
    // Each marker stands alone on its line, and the pieces neither begin nor end with a line
    // break, so the frame supplies the breaks around them. The numbers under "Exit status" repeat
    // the Exit enum of the tool's main source and have to change together with it.
    return tr(R"(Usage: velmora-credentials COMMAND [OPTIONS]

Sets the operator user name and password that the program's sign-in accepts. Without a
setting, sign-in accepts only two empty fields.

Commands:
  set      ask for the user name and for the password twice (without echo), and store the
           name with an Argon2id hash of the password; the password is never stored
  clear    remove the settings file, so that sign-in accepts two empty fields again
  check    say which setting applies and whether it is usable, and if not, why
  prepare  create the settings folder, with its rights, and set nothing: an installer's
           step, so that no one else can put a file there first

Options:
  --system          the station's setting instead of the user's own: for set and clear
%1
  --user NAME       with set: the user name, instead of asking for it
  --password-stdin  with set: read the password from the first line of standard input
  -h, --help        show this text

%2

Exit status:
  0  done; for check: a usable setting applies
  1  check: no setting, so sign-in accepts only two empty fields
%3
  3  check: a setting is there but unusable, so every sign-in is refused
  4  the setting could not be written or removed, or the passwords differed
%4

Files:
%5
)")
        .arg(system, fieldRule, noInput, interrupted, files);
}

// The clause completes checkCommand's "Present in %1 but unusable: %2." The switch has no default,
// so a fault added to the enum without a case here would yield an empty reason.
QString ToolText::whyUnusable(const StoredCredentials& stored) {
    switch (stored.fault) {
    case StoredCredentials::NoFault:
        break;
    // Only this fault and Unreadable read stored.error; the other cases are judged from what was
    // found, with no system error to quote.
    case StoredCredentials::CannotLook:
        return tr("its folder cannot be searched (%1)").arg(systemError(stored.error));
    case StoredCredentials::FolderInTheWay:
        return tr("something other than a folder stands where its folder should be");
    case StoredCredentials::DanglingLink:
        return tr("it is a symbolic link to nothing");
    case StoredCredentials::NotAFile:
        return tr("it is not a regular file");
    case StoredCredentials::Unreadable:
        return tr("it cannot be read (%1)").arg(systemError(stored.error));
    case StoredCredentials::TooLarge:
        return tr("it is too large to be a setting");
    case StoredCredentials::Empty:
        return tr("it is empty");
    case StoredCredentials::NotText:
        return tr("it is not UTF-8 text");
    case StoredCredentials::ByteOrderMark:
        return tr("it begins with a byte order mark; save it as UTF-8 without one");
    case StoredCredentials::Unparsable:
        switch (stored.lineProblem) {
        case StoredCredentials::OutsideSection:
            break;
        case StoredCredentials::NotKeyValue:
            return tr("line %1 is not of the form Key=Value").arg(stored.line);
        case StoredCredentials::UnknownKey:
            return tr("line %1 sets a key other than UserName and PasswordHash").arg(stored.line);
        case StoredCredentials::RepeatedKey:
            return tr("line %1 sets a key that an earlier line already set").arg(stored.line);
        case StoredCredentials::BadValue:
            return tr("the value on line %1 is not plain text (a list, a typed value, a stray "
                      "quote or an unknown escape)")
                .arg(stored.line);
        }
        return tr("line %1 is not part of an [OperatorCredentials] setting").arg(stored.line);
    case StoredCredentials::UnusableUserName:
        return tr("the user name cannot be typed in the sign-in field (a control character "
                  "other than tab, or longer than 32,767 characters)");
    case StoredCredentials::NoUserName:
        return tr("it has no user name");
    case StoredCredentials::NoPasswordHash:
        return tr("it has no password hash");
    case StoredCredentials::NotAHash:
        return tr("the password hash is not an Argon2id hash string");
    case StoredCredentials::HashTooCostly:
        // Each arg() call fills the lowest marker still left, so the order of the six calls
        // decides the meaning: the hash's own memory, passes and lanes first, then the accepted
        // limits in the same order.
        return tr("the password hash asks for m=%1 (KiB), t=%2, p=%3, past the most accepted, "
                  "m=%4, t=%5, p=%6")
            .arg(stored.cost.memoryKiB)
            .arg(stored.cost.passes)
            .arg(stored.cost.lanes)
            .arg(kMaxHashCost.memoryKiB)
            .arg(kMaxHashCost.passes)
            .arg(kMaxHashCost.lanes);
    }
    return {};
}

// The step says which operation failed, and path and error fill in the rest. Path and system text
// go into one arg() call, which fills both markers in a single pass. With two chained calls, a
// folder named "a%2" would have its "%2" replaced by the error text.
QString ToolText::whatFailed(const SettingsError& error) {
    switch (error.step) {
    case SettingsError::None:
        break;
    case SettingsError::MakeFolder:
        return tr("cannot create the folder %1 (%2)").arg(error.path, systemError(error.error));
    // This case quotes no system error: what stands at the path is itself the reason, and the text
    // says what to put there instead.
    case SettingsError::FolderIsLink:
        return tr("%1 is a symbolic link or not a folder; it is not followed. Put a folder there")
            .arg(error.path);
    case SettingsError::FolderMode:
        return tr("cannot give the folder %1 its mode (%2)")
            .arg(error.path, systemError(error.error));
    case SettingsError::OpenFolder:
        return tr("cannot open the folder %1 (%2)").arg(error.path, systemError(error.error));
    case SettingsError::WriteFile:
        return tr("cannot write %1 (%2)").arg(error.path, systemError(error.error));
    case SettingsError::ReplaceFile:
        return tr("cannot put the new setting in place at %1 (%2)")
            .arg(error.path, systemError(error.error));
    case SettingsError::RemoveFile:
        return tr("cannot remove %1 (%2)").arg(error.path, systemError(error.error));
    }
    return {};
}

} // namespace velmora
