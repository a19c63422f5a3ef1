#include "credentials_setting.h"

#include "hashed_credentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace velmora {

namespace {

const QString kUserKey = QStringLiteral("OperatorCredentials/UserName");
const QString kHashKey = QStringLiteral("OperatorCredentials/PasswordHash");
const QString kRelativePath = QStringLiteral("Velmora/velmora.conf");

} // namespace

CredentialsFiles CredentialsFiles::standard() {
    QString systemDir = qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':')).value(0);
    if (systemDir.isEmpty()) {
        systemDir = QStringLiteral("/etc/xdg");
    }
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {systemDir + QLatin1Char('/') + kRelativePath,
            userDir + QLatin1Char('/') + kRelativePath};
}

StoredCredentials readCredentials(const QString& file) {
    StoredCredentials stored;
    stored.file = file;
    const QFileInfo info(file);
    if (!info.exists()) {
        return stored;
    }
    QFile probe(file);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        stored.state = StoredCredentials::Malformed; // present but unreadable
        return stored;
    }
    probe.close();
    QSettings settings(file, QSettings::IniFormat);
    const bool hasUser = settings.contains(kUserKey);
    const bool hasHash = settings.contains(kHashKey);
    if (settings.status() != QSettings::NoError) {
        stored.state = StoredCredentials::Malformed;
        return stored;
    }
    if (!hasUser && !hasHash) {
        return stored;
    }
    const QVariant user = settings.value(kUserKey);
    const QVariant hash = settings.value(kHashKey);
    stored.user = user.toString().toStdString();
    stored.hash = hash.toString().toStdString();
    const bool wellFormed = hasUser && hasHash && user.typeId() == QMetaType::QString &&
                            hash.typeId() == QMetaType::QString && isPasswordHash(stored.hash);
    stored.state = wellFormed ? StoredCredentials::Valid : StoredCredentials::Malformed;
    return stored;
}

StoredCredentials readCredentials(const CredentialsFiles& files) {
    StoredCredentials station = readCredentials(files.system);
    return station.state != StoredCredentials::Absent ? station : readCredentials(files.user);
}

std::unique_ptr<OperatorCredentials> operatorCredentials(const StoredCredentials& stored) {
    switch (stored.state) {
    case StoredCredentials::Absent:
        return std::make_unique<FixedCredentials>();
    case StoredCredentials::Valid:
        return std::make_unique<HashedCredentials>(stored.user, stored.hash);
    case StoredCredentials::Malformed:
        break;
    }
    return std::make_unique<RefusingCredentials>();
}

QString writeCredentials(const QString& file, const std::string& user, const std::string& hash,
                         bool ownerOnly) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        return QStringLiteral("cannot create the folder of %1").arg(file);
    }
    // Files the settings write are created private, then opened up where they must be.
    const mode_t previous = ::umask(077);
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(kUserKey, QString::fromStdString(user));
        settings.setValue(kHashKey, QString::fromStdString(hash));
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            ::umask(previous);
            return QStringLiteral("cannot write %1").arg(file);
        }
    }
    ::umask(previous);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions all = owner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!QFile::setPermissions(file, ownerOnly ? owner : all)) {
        return QStringLiteral("cannot set the permissions of %1").arg(file);
    }
    return {};
}

QString clearCredentials(const QString& file) {
    if (!QFileInfo::exists(file)) {
        return {};
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.remove(QStringLiteral("OperatorCredentials"));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        return QStringLiteral("cannot write %1").arg(file);
    }
    return {};
}

} // namespace velmora
