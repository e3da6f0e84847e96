/*
 * Cuts the resource path out of an address, flattens it to a file name and copies the resource to
 * disk when that file is not there yet. The early exits hand back the input, so the caller has an
 * address to write in any case.
 */
#include "messageview/KxExportAddress.h"

#include "messageview/MessageViewLog.h"
#include "models/hub/CIMModels.h"

#include <QDir>
#include <QFile>
#include <QUrl>

QString exportPageAddress(const QString &address)
{
    static const QString marker = QStringLiteral("qrc:/");
    const int at = address.indexOf(marker);
    if (at < 0)
        return address;
    const QString rest = address.mid(at + marker.size());
    const QString root = CIMModels::GetInstance()->getRootPath();
    if (rest.isEmpty() || root.isEmpty())
        return address;
    const QString folder = root + QStringLiteral("qrc");
    QString name = rest;
    // Flattening lets one folder hold every copy: "qrc:/icon/a.png" is stored as "icon_a.png".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString target = folder + QLatin1Char('/') + name;
    if (!QFile::exists(target)) {
        if (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(":/") + rest, target)) {
            qCWarning(lcKxMessageView) << "the picture" << rest << "was not copied for the export";
            return address;
        }
        // Resources are read-only; the copy must not stay so.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return QUrl::fromLocalFile(target).toString();
}
