/*
 * Translates between CLocalFileMessage and protobuf bytes, driven by one table of field specs per
 * command. schema() picks the table; encodeTo() walks it to write the fields, and decode() walks
 * the bytes and looks each field up in it. Both refuse a field that the table does not list. A new
 * command therefore needs a table and a case in schema(), and a changed field needs just its table
 * row. No state is kept between calls, and errors come back as false with an optional text.
 */
#include "LocalFileWire.h"

#include <QVector>

namespace {

// TEXT is a length-prefixed byte string (wire type 2) and is not checked for valid UTF-8, so it
// also carries raw file data. The other four travel as varints (wire type 0) and differ in the
// range decode() accepts.
enum FieldType { U32, U64, KIND, STATE, TEXT };

struct FieldSpec
{
    int number;
    FieldType type;
    bool required;
};

// Rows stand in ascending field number, here and in the tables below, because encodeTo() emits
// fields in table order.
const FieldSpec kSendFileReq[] = {
    { 1, TEXT, true },
    { 2, TEXT, true },
    { 3, TEXT, true },
    { 4, TEXT, true },
    { 5, TEXT, true },
    { 6, U64, true },
    { 7, TEXT, false },
    { 8, KIND, true },
    { 9, U32, false },
    { 10, U32, false },
    { 11, U32, false },
    { 12, U32, false },
    { 13, TEXT, false },
};
// A field number has a meaning only together with its command: 7 is a text in the request above
// and a KIND here.
const FieldSpec kSendFileRsp[] = {
    { 1, U32, true },
    { 2, TEXT, true },
    { 3, TEXT, true },
    { 4, TEXT, true },
    { 5, U64, true },
    { 6, TEXT, false },
    { 7, KIND, true },
    { 8, U32, false },
};
const FieldSpec kReceiveFileReq[] = {
    { 1, TEXT, true },
    { 2, KIND, true },
    { 3, TEXT, true },
    { 4, U32, false },
    { 5, U32, false },
    { 6, TEXT, false },
};
const FieldSpec kReceiveFileRsp[] = {
    { 1, U32, true },
    { 2, TEXT, true },
    { 3, TEXT, true },
    { 4, TEXT, true },
    { 5, U64, true },
    { 6, KIND, true },
    { 7, TEXT, false },
    { 8, U32, false },
};
const FieldSpec kPullDataReq[] = {
    { 1, TEXT, true },
    { 2, TEXT, true },
    { 3, KIND, true },
    { 4, U64, true },
    { 5, U32, true },
    { 6, U32, false },
};
const FieldSpec kPullDataRsp[] = {
    { 1, U32, true },
    { 2, TEXT, true },
    { 3, TEXT, true },
    { 4, U64, true },
    { 5, TEXT, true },
    { 6, U32, false },
};
const FieldSpec kFileState[] = {
    { 1, STATE, true },
    { 2, TEXT, true },
    { 3, TEXT, true },
    { 4, U32, false },
    { 5, U32, false },
};
const FieldSpec kFileStateRsp[] = {
    { 1, U32, true },
    { 2, STATE, true },
    { 3, TEXT, true },
    { 4, TEXT, true },
    { 5, U32, false },
};

// Takes the array by reference so that its length N is deduced and cannot drift from the table.
template <size_t N> QVector<FieldSpec> specs(const FieldSpec (&table)[N])
{
    return QVector<FieldSpec>(table, table + N);
}

// An empty result means an unknown command. That works as long as no table is empty, and
// knownCommand(), encodeTo() and decode() rely on it.
QVector<FieldSpec> schema(int command)
{
    switch (command) {
    case LocalFile::SendFileReq:
        return specs(kSendFileReq);
    case LocalFile::SendFileRsp:
        return specs(kSendFileRsp);
    case LocalFile::ReceiveFileReq:
        return specs(kReceiveFileReq);
    case LocalFile::ReceiveFileRsp:
        return specs(kReceiveFileRsp);
    case LocalFile::PullDataReq:
        return specs(kPullDataReq);
    case LocalFile::PullDataRsp:
        return specs(kPullDataRsp);
    case LocalFile::FileState:
        return specs(kFileState);
    case LocalFile::FileStateRsp:
        return specs(kFileStateRsp);
    default:
        return {};
    }
}

// The result points into `fields`, so the vector must outlive it and stay unchanged meanwhile.
const FieldSpec *findSpec(const QVector<FieldSpec> &fields, int number)
{
    for (const FieldSpec &f : fields)
        if (f.number == number)
            return &f;
    return nullptr;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Seven bits per byte, lowest group first, with the high bit set on all but the last byte. 300
// becomes AC 02: 300 & 7F is 2C, plus 80 gives AC, and 300 >> 7 leaves 2. Zero takes one byte, 00.
void appendVarint(QByteArray &out, quint64 value)
{
    while (value >= 0x80) {
        out.append(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

// Advances pos past the bytes it consumed, also when it fails. Returns false if the bytes end
// inside the number or if ten bytes in a row have the high bit set, which is more than 64 bits
// need.
bool readVarint(const QByteArray &bytes, int &pos, quint64 &value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= bytes.size())
            return false;
        const auto b = static_cast<uint8_t>(bytes.at(pos++));
        value |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

} // namespace

bool CLocalFileWire::knownCommand(int command)
{
    return !schema(command).isEmpty();
}

QByteArray CLocalFileWire::varint(quint64 value)
{
    QByteArray out;
    appendVarint(out, value);
    return out;
}

// The key is the field number shifted left by 3 with the wire type in the low bits, here 0. Field
// 6 gives 30 hex. Nothing is checked against the tables, so a test can build fields that decode()
// refuses.
QByteArray CLocalFileWire::numberField(int field, quint64 value)
{
    return varint(quint64(field) << 3) + varint(value);
}

// Wire type 2: field 2 with the value "ab" becomes 12 02 61 62, which is key, length and bytes.
QByteArray CLocalFileWire::bytesField(int field, const QByteArray &value)
{
    return varint((quint64(field) << 3) | 2) + varint(quint64(value.size())) + value;
}

bool CLocalFileWire::encode(const CLocalFileMessage &message, QByteArray &out, QString *error)
{
    out.clear();
    return encodeTo(message, out, error);
}

// 11 covers a one-byte key, enough for field numbers up to 15, and a varint of at most 10 bytes.
// The longest number or length fits, so the hint does not fall short for the fields in the tables.
int CLocalFileWire::sizeHint(const CLocalFileMessage &message)
{
    int n = 11 * (message.numbers.size() + message.texts.size());
    for (const QByteArray &text : message.texts)
        n += text.size();
    return n;
}

// Fields that are not set are left out. Value ranges are not checked either, so a U32 field can be
// written with a value decode() rejects. On failure `out` keeps whatever was appended before the
// error.
bool CLocalFileWire::encodeTo(const CLocalFileMessage &message, QByteArray &out, QString *error)
{
    const QVector<FieldSpec> fields = schema(message.command);
    if (fields.isEmpty())
        return fail(error, QStringLiteral("unknown command %1").arg(message.command));
    for (const FieldSpec &f : fields) {
        if (f.type == TEXT) {
            if (message.numbers.contains(f.number))
                return fail(error, QStringLiteral("field %1 is a text").arg(f.number));
            const auto text = message.texts.constFind(f.number);
            if (text != message.texts.cend()) {
                appendVarint(out, (quint64(f.number) << 3) | 2);
                appendVarint(out, quint64(text->size()));
                out.append(*text);
            }
        } else {
            if (message.texts.contains(f.number))
                return fail(error, QStringLiteral("field %1 is a number").arg(f.number));
            const auto number = message.numbers.constFind(f.number);
            if (number != message.numbers.cend()) {
                appendVarint(out, quint64(f.number) << 3);
                appendVarint(out, *number);
            }
        }
    }
    // The walk over the table cannot notice numbers it does not list, so both maps are searched
    // for leftovers.
    for (auto it = message.numbers.cbegin(); it != message.numbers.cend(); ++it)
        if (!findSpec(fields, it.key()))
            return fail(error,
                QStringLiteral("message %1 has no field %2").arg(message.command).arg(it.key()));
    for (auto it = message.texts.cbegin(); it != message.texts.cend(); ++it)
        if (!findSpec(fields, it.key()))
            return fail(error,
                QStringLiteral("message %1 has no field %2").arg(message.command).arg(it.key()));
    return true;
}

// Reads key and value pairs until the body is used up, then checks for absent fields. For
// FileState the bytes 08 00 give key 8, so field 1 with wire type 0, and the value 0, a valid
// state; the call then fails because required field 2 is missing.
bool CLocalFileWire::decode(
    int command, const QByteArray &bytes, CLocalFileMessage &out, QString *error)
{
    const QVector<FieldSpec> fields = schema(command);
    if (fields.isEmpty())
        return fail(error, QStringLiteral("unknown command %1").arg(command));
    // Drops earlier content, including seq, which the caller has to set afterwards. After a
    // failure `out` holds the fields read up to that point.
    out = CLocalFileMessage();
    out.command = command;
    int pos = 0;
    while (pos < bytes.size()) {
        quint64 key = 0;
        if (!readVarint(bytes, pos, key))
            return fail(
                error, QStringLiteral("command %1: a field key runs past the body").arg(command));
        const int number = int(key >> 3);
        const int wireType = int(key & 7);
        const FieldSpec *f = findSpec(fields, number);
        if (!f)
            return fail(
                error, QStringLiteral("command %1: unknown field %2").arg(command).arg(number));
        const bool text = f->type == TEXT;
        if ((text && wireType != 2) || (!text && wireType != 0))
            return fail(error,
                QStringLiteral("command %1: field %2 has wire type %3")
                    .arg(command)
                    .arg(number)
                    .arg(wireType));
        // For a text this varint is the length of the bytes that follow, for the other types it is
        // the value itself.
        quint64 value = 0;
        if (!readVarint(bytes, pos, value))
            return fail(error,
                QStringLiteral("command %1: field %2 runs past the body").arg(command).arg(number));
        if (text) {
            // Compared as 64-bit values before the casts to int below, so a huge announced length
            // cannot wrap into a small or negative one.
            if (value > quint64(bytes.size() - pos))
                return fail(error,
                    QStringLiteral("command %1: field %2 announces %3 bytes, %4 remain")
                        .arg(command)
                        .arg(number)
                        .arg(value)
                        .arg(bytes.size() - pos));
            // insert() replaces, so the last one wins when a field is repeated.
            out.texts.insert(number, bytes.mid(pos, int(value)));
            pos += int(value);
            continue;
        }
        if (f->type == U32 && value > 0xFFFFFFFFull)
            return fail(error,
                QStringLiteral("command %1: field %2 is wider than 32 bits")
                    .arg(command)
                    .arg(number));
        if ((f->type == KIND && (value < 1 || value > 2)) || (f->type == STATE && value > 4))
            return fail(error,
                QStringLiteral("command %1: field %2 has the enum value %3 out of range")
                    .arg(command)
                    .arg(number)
                    .arg(value));
        out.numbers.insert(number, value);
    }
    // has() tests presence and not content, so a required text of length zero passes. An empty
    // body fails here, as field 1 is required in each table.
    for (const FieldSpec &f : fields)
        if (f.required && !out.has(f.number))
            return fail(error,
                QStringLiteral("command %1: required field %2 missing").arg(command).arg(f.number));
    return true;
}

// Three header bytes and then the message as given: seq 1234 hex goes out as 12 34. The frame's
// type, length and CRC are not added here.
QByteArray CLocalFileWire::body(uint16_t seq, uint8_t command, const QByteArray &message)
{
    QByteArray out;
    out.append(char(seq >> 8));
    out.append(char(seq & 0xFF));
    out.append(char(command));
    out.append(message);
    return out;
}
