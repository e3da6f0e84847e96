/*
 * Answers requests that other windows send as copy-data messages. onCopyData() checks the message
 * and the requester, picks the answer by the request's code and sends it back to the requester's
 * window. For a query, answerText() chooses the text by the key that follows the header. Requests
 * and answers share the CopyDataRecord layout: little-endian words at fixed offsets, then the
 * text.
 */
#include "mainwindow/CTokenBridge.h"

#include "mainwindow/MainWindowLog.h"
#include "models/hub/CIMModels.h"
#include "platform/IWindowMessages.h"
#include "shell/CAppInstance.h"
#include "shell/CSsoTokenClient.h"
#include "store/CUserAccount.h"

#include <QtEndian>

namespace {

// Keys compared byte for byte.
const QByteArray kUserNameKey("username");
const QByteArray kJsonKey("utf-8");
const QString kClearTokenPrefix = QStringLiteral("cleartoken");
const QByteArray kDefaultText("testvalue");

} // namespace

// A word must lie wholly inside the bytes, else it reads as 0: with 16 bytes, offset 12 is the
// last that fits.
qint32 CopyDataRecord::word(int offset) const
{
    if (offset < 0 || offset + 4 > m_bytes.size())
        return 0;
    return qFromLittleEndian<qint32>(m_bytes.constData() + offset);
}

void CopyDataRecord::setWord(int offset, qint32 value)
{
    if (offset < 0 || offset + 4 > m_bytes.size())
        return;
    qToLittleEndian<qint32>(value, m_bytes.data() + offset);
}

QByteArray CopyDataRecord::key() const
{
    if (m_bytes.size() <= kHeaderSize)
        return QByteArray();
    const QByteArray rest = m_bytes.mid(kHeaderSize);
    const int end = rest.indexOf('\0');
    return end < 0 ? rest : rest.left(end);
}

// The buffer starts zero-filled, so the text is always followed by zeros. A null text or a length
// of 0 or less leaves the text room empty.
CopyDataRecord makeCopyDataRecord(const char *text, int length, qint32 echo)
{
    // The text's room holds at least one word more than the text.
    const int room = 4 + qMax(qMax(length, 0), CopyDataRecord::kMinTextRoom);
    QByteArray bytes(CopyDataRecord::kHeaderSize + room, '\0');
    if (text && length > 0)
        memcpy(bytes.data() + CopyDataRecord::kHeaderSize, text, size_t(length));
    CopyDataRecord record(bytes);
    record.setWord(12, echo);
    record.setWord(16, qMax(length, 0));
    return record;
}

CTokenBridge::CTokenBridge(std::shared_ptr<IWindowMessages> messages, CSsoTokenClient *tokens)
    : m_messages(std::move(messages))
    , m_tokens(tokens)
{
}

bool CTokenBridge::sendCopyDataReply(quint32 target, const CopyDataRecord &record, quint32 own)
{
    if (!target || !m_messages)
        return false;
    return m_messages->sendCopyData(target, kCopyDataWParam, own, record.bytes());
}

// The first two keys must match exactly, while the clearing key is a prefix in any letter case.
// Clearing has no answer of its own: it gets the default text, as unknown keys do.
QByteArray CTokenBridge::answerText(const QByteArray &key)
{
    CSsoTokenClient *tokens = m_tokens;
    if (!tokens && CAppInstance::instanceIfCreated())
        tokens = CAppInstance::instanceIfCreated()->getSsoTokenClient();
    if (key == kUserNameKey) {
        CIMModels *models = CIMModels::instanceIfCreated();
        CUserAccount *account = models ? models->getUserAccount() : nullptr;
        return account ? account->getUserId().toUtf8() : QByteArray();
    }
    if (key == kJsonKey)
        return tokens ? tokens->getLoginJson().toUtf8() : QByteArray();
    if (QString::fromUtf8(key).startsWith(kClearTokenPrefix, Qt::CaseInsensitive) && tokens)
        tokens->clearToken();
    return kDefaultText;
}

// False means the message is not of this protocol and others may handle it; true means it is dealt
// with, even when no answer is sent.
bool CTokenBridge::onCopyData(quint32 own, const WindowMessage *message)
{
    if (!message || message->kind != WindowMessage::CopyData || message->wParam != kCopyDataWParam)
        return false;
    // The data word names the window the answer goes to; a requester outside this session gets
    // none.
    const quint32 requester = quint32(message->dataWord);
    if (!requester || !m_messages || !m_messages->isWindowOfThisSession(requester))
        return true;
    const CopyDataRecord request(message->data);
    if (message->data.size() < 4)
        return true;
    CopyDataRecord answer;
    switch (request.code()) {
    case AreYouThere: {
        static const char kTrue[] = "true";
        // sizeof counts the closing zero, so the length sent is 5.
        answer = makeCopyDataRecord(kTrue, int(sizeof(kTrue)), 0);
        answer.setCode(AnswerThere);
        break;
    }
    case Ping:
        answer = makeCopyDataRecord(nullptr, 0, 0);
        answer.setCode(AnswerPing);
        break;
    case Query: {
        if (message->data.size() < CopyDataRecord::kHeaderSize)
            return true;
        QByteArray text = answerText(request.key());
        if (!text.isEmpty())
            qCDebug(lcKxMainWindow, "get json data sucess!");
        else
            qCDebug(lcKxMainWindow, "get json data failed by cooydata!");
        // Added after the emptiness test, which it would otherwise defeat. An empty result is thus
        // sent with length 1.
        text.append('\0');
        answer = makeCopyDataRecord(text.constData(), text.size(), request.echo());
        answer.setCode(AnswerQuery);
        break;
    }
    default:
        return true;
    }
    // Set after the switch, because each case assigns a whole new record.
    answer.setWord(4, 1);
    sendCopyDataReply(requester, answer, own);
    return true;
}
