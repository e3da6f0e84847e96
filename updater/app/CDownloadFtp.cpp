/*
 * Logs in on an FTP control connection, learns a file's size, time and restart support, and
 * fetches one part of the file over a passive data connection. QueryInfo tries a restart, then
 * reads a LIST whose lines go through ParseListLine to SetListDate. Transfer logs in if needed,
 * switches to binary and hands the data connection to ReceiveToFile. Both share the control
 * connection, whose replies come in command order, so a reply left unread would be taken for the
 * answer to the next command.
 */
#include "updater/app/CDownloadFtp.h"

#include "updater/app/DownloadHelpers.h"
#include "updater/app/UpdaterLog.h"

#include <QDate>

#include <limits>

using namespace DownloadHelpers;

namespace {

// One number of the passive answer, blanks around it allowed. Empty text fails, and so does 256,
// as a field stands for a single byte.
bool byteValue(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 255;
}

} // namespace

bool CDownloadFtp::Connect()
{
    if (!m_stopEvent.IsValid() || m_host.isEmpty() || m_stopped)
        return false;
    // A line end inside one of these would close the command early and make the rest of the text a
    // second command, so the login does not even begin.
    if (HasControlCharacter(m_user) || HasControlCharacter(m_password)
        || HasControlCharacter(m_object)) {
        qCWarning(lcLiftgate,
            "an FTP download is refused: its login or path holds a control "
            "character");
        return false;
    }
    m_socket.SetIndex(m_index);
    if (!m_socket.ConnectTo(m_port, m_host))
        return false;
    // A stop during the login is no login.
    if (stopped()) {
        CloseAll(NetworkFailureCode());
        return false;
    }
    // Its code is not looked at, but it has to be read so that the next ReadReply gets the answer
    // to USER.
    m_socket.ReadReply(); // the greeting
    if (stopped()) {
        CloseAll(NetworkFailureCode());
        return false;
    }
    if (m_user.isEmpty())
        m_user = QStringLiteral("anonymous");
    if (!m_socket.SendCommand(QStringLiteral("USER ") + m_user + QStringLiteral("\r\n")))
        return false;
    int code = m_socket.ReadReply();
    if (stopped()) {
        CloseAll(NetworkFailureCode());
        return false;
    }
    // 331 asks for a password, while a server that needs none may answer USER with 230 at once.
    // Either way only 230 counts as logged in.
    if (code == 331) {
        if (!m_socket.SendCommand(QStringLiteral("PASS ") + m_password + QStringLiteral("\r\n")))
            return false;
        code = m_socket.ReadReply();
    }
    if (code != 230)
        return false;
    m_socket.ClearReplyBuffer();
    return true;
}

void CDownloadFtp::prepareData(CSocketClient &data)
{
    data.SetIndex(m_index);
    data.SetStopEvent(&m_stopEvent);
}

bool CDownloadFtp::OpenPassive(CSocketClient &data)
{
    if (!m_socket.SendCommand(QStringLiteral("PASV\r\n")))
        return false;
    QString line;
    if (!m_socket.ExpectReply(227, &line))
        return false;
    QString host;
    quint16 port = 0;
    if (!ParsePassiveReply(line, host, port))
        return false;
    // The answer's address is not followed: the data comes from the server we logged in to.
    const QString peer = m_socket.PeerAddress();
    if (peer.isEmpty())
        return false;
    return data.ConnectTo(port, peer);
}

// Takes the text behind the first '(' apart at its commas: four address bytes, the high port byte,
// and a remainder with the low one. An ending of "19,137)" gives the port 137 + 256 * 19 = 5001.
// More or fewer than five commas fail, as does port 0; host and port are set only on success.
bool CDownloadFtp::ParsePassiveReply(const QString &line, QString &host, quint16 &port)
{
    const int open = line.indexOf(QLatin1Char('('));
    if (open < 0)
        return false;
    QString rest = line.mid(open + 1);
    QStringList address;
    int high = 0;
    int fields = 0;
    for (int comma = rest.indexOf(QLatin1Char(',')); comma >= 0;
         comma = rest.indexOf(QLatin1Char(','))) {
        const QString field = rest.left(comma).trimmed();
        rest = rest.mid(comma + 1);
        ++fields;
        int value = 0;
        if (fields > 5 || !byteValue(field, value))
            return false;
        if (fields <= 4)
            address << QString::number(value);
        else
            high = value;
    }
    if (fields != 5)
        return false;
    const int close = rest.indexOf(QLatin1Char(')'));
    int low = 0;
    if (!byteValue(close >= 0 ? rest.left(close) : rest, low))
        return false;
    const int value = low + 256 * high;
    if (value == 0)
        return false;
    host = address.join(QLatin1Char('.'));
    port = quint16(value);
    return true;
}

int32_t CDownloadFtp::QueryInfo()
{
    const int32_t result = NetworkFailureCode();
    CSocketClient data;
    prepareData(data);
    if (!m_stopEvent.IsValid() || (!m_socket.Connected() && !Connect()))
        return result;
    if (stopped())
        return NetworkFailureCode();
    if (!m_socket.SendCommand(QStringLiteral("TYPE A\r\n")) || !m_socket.ExpectReply(200))
        return result;
    if (stopped())
        return NetworkFailureCode();
    // A trial restart: 350 means that the server accepts an offset. REST 0 then takes the offset
    // back before the LIST below, and its reply is read only to keep replies and commands in step.
    if (!m_socket.SendCommand(QStringLiteral("REST 1\r\n")))
        return result;
    m_rangeSupported = m_socket.ReadReply() == 350;
    if (m_rangeSupported) {
        if (!m_socket.SendCommand(QStringLiteral("REST 0\r\n")))
            return result;
        m_socket.ReadReply();
    }
    if (stopped())
        return NetworkFailureCode();
    if (!OpenPassive(data)
        || !m_socket.SendCommand(QStringLiteral("LIST ") + m_object + QStringLiteral("\r\n"))
        || !m_socket.ExpectReply(150))
        return result;
    if (stopped())
        return NetworkFailureCode();
    // The listing ends when the server closes the data connection; an error ends it too.
    QByteArray listing;
    char chunk[kReadChunk];
    for (;;) {
        const int n = data.Receive(chunk, kReadChunk);
        if (n <= 0)
            break;
        listing.append(chunk, n);
        if (listing.size() >= kMaxListingBytes)
            break;
    }
    data.CloseSocket();
    if (stopped())
        return NetworkFailureCode();
    // The loop above ends in the same way on a clean close and on an error, so the listing counts
    // only once the control connection confirms it with 226.
    if (m_socket.ReadReply() != 226)
        return result;
    // Only whole lines: a rest without its line end is dropped.
    QString text = QString::fromUtf8(listing);
    while (text.contains(QLatin1String("\r\n"))) {
        const QString line = TakeLine(text);
        if (!line.isEmpty())
            ParseListLine(line);
    }
    return DownloadOk;
}

// A blank after a non-blank starts the next field, so a run of blanks counts once. In "-rw-r--r--
// 1 own grp 1234 Mar 7 2021 f.zip" field 4 is 1234, fields 5 to 7 are the date, and the scan stops
// at 8, the name. With several lines, a later usable date replaces an earlier one.
void CDownloadFtp::ParseListLine(const QString &line)
{
    const QString text = line.trimmed();
    QString month;
    QString day;
    QString timeOrYear;
    int field = 0;
    for (int i = 1; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char(' ') || text.at(i - 1) == QLatin1Char(' '))
            continue;
        if (++field == 8)
            break;
        QString value = text.mid(i + 1).trimmed();
        const int blank = value.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            value.truncate(blank);
        switch (field) {
        case 4:
            if (m_index == -1) {
                bool ok = false;
                const qlonglong size = value.toLongLong(&ok);
                // Text that is no number, a negative size or one above 2147483647 becomes -1,
                // which stands for unknown.
                m_contentLength = ok && size >= 0 && size <= std::numeric_limits<int32_t>::max()
                    ? int32_t(size)
                    : -1;
                PostEvent(m_owner, DownloadEventSize, m_index, m_contentLength);
                if (m_contentLength > 0 && qint64(GetPartLength()) - GetDone() > m_contentLength)
                    SetPartLength(m_contentLength - GetDone());
            }
            break;
        case 5:
            month = value;
            break;
        case 6:
            day = value;
            break;
        case 7:
            timeOrYear = value;
            break;
        default:
            break;
        }
    }
    SetListDate(month, day, timeOrYear);
}

// A colon tells a time from a year: with 2021 the time of day becomes 00:00:00, with 12:30 the
// current year is filled in. If the third value is empty, the month unknown or the composed text
// unreadable, m_lastModified stays as it was.
void CDownloadFtp::SetListDate(const QString &month, const QString &day, const QString &timeOrYear)
{
    if (timeOrYear.isEmpty())
        return;
    const int monthNumber = MonthNumber(month);
    if (monthNumber < 0)
        return;
    QString year;
    QString hour = QStringLiteral("00");
    QString minute = QStringLiteral("00");
    const int colon = timeOrYear.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        year = QStringLiteral("%1").arg(QDate::currentDate().year(), 4, 10, QLatin1Char('0'));
        hour = timeOrYear.left(colon);
        minute = timeOrYear.mid(colon + 1);
    } else {
        year = timeOrYear;
    }
    const QString text = QStringLiteral("%1-%2-%3 %4:%5:00")
                             .arg(year)
                             .arg(monthNumber, 2, 10, QLatin1Char('0'))
                             .arg(day.toInt(), 2, 10, QLatin1Char('0'))
                             .arg(hour, minute);
    qint64 time = -1;
    if (ParseDateTime(text, time) != 0)
        m_lastModified = time;
}

int32_t CDownloadFtp::Transfer()
{
    int32_t ended = DownloadOk;
    if (!beginAttempt(ended))
        return ended;
    const int32_t done = GetDone();
    if (!m_socket.Connected() && !Connect())
        return CloseAll(NetworkFailureCode());
    // Binary type, because a text transfer may change line ends, and then neither the bytes nor
    // the offsets would match the file.
    if (!m_socket.SendCommand(QStringLiteral("TYPE I\r\n")) || !m_socket.ExpectReply(200)
        || stopped())
        return CloseAll(NetworkFailureCode());
    CSocketClient data;
    prepareData(data);
    int32_t result = NetworkFailureCode();
    const qint64 offset = qint64(m_startOffset) + done;
    // The data connection is opened first, as REST has to come right before the RETR it applies
    // to. A part that starts at 1000 with 250 bytes done asks for 1250.
    if (OpenPassive(data) && !stopped()
        && m_socket.SendCommand(QStringLiteral("REST %1\r\n").arg(offset))) {
        // A server that cannot restart still sends a file from its start.
        const int code = m_socket.ReadReply();
        // Above offset 0 only 350 will do: a file sent from its start would be written at the
        // wrong place.
        if ((code == 350 || (offset == 0 && code > 0))
            && m_socket.SendCommand(QStringLiteral("RETR ") + m_object + QStringLiteral("\r\n"))
            && m_socket.ExpectReply(150) && !stopped()) {
            result = ReceiveToFile(data, nullptr, 0);
            data.CloseSocket();
        }
    }
    return CloseAll(result);
}
