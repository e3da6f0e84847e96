#include "servicenumbers/CIMSNModel.h"

namespace {
const QLatin1String kTag("service_no_");
} // namespace

QString CIMSNModel::getServiceJID(int sid)
{
    return kTag + QString::number(sid);
}

int CIMSNModel::getSidFromJID(const QString &jid)
{
    if (!isServiceJID(jid))
        return 0;
    bool ok = false;
    const int sid = QString(jid).remove(kTag).toInt(&ok, 10);
    return ok ? sid : 0;
}

bool CIMSNModel::isServiceJID(const QString &jid)
{
    return jid.contains(kTag, Qt::CaseSensitive);
}
