// Writes the fuzz targets' seed inputs, made by the project's own encoders, into
// <folder>/<target>/. Run at build time; the seeds follow the formats when the encoders change.
#include "FuzzSupport.h"

#include "directory/org/CRoleParam.h"
#include "filetransfer/CIMFileMessages.h"
#include "runtime/CGZip.h"
#include "runtime/CIniFile.h"
#include "runtime/CStringCipher.h"
#include "session/json/CJsonParam.h"
#include "session/net/CIMPacketCipher.h"
#include "session/net/CIMPacketFrame.h"
#include "session/records/CUserOnlineStatus.h"
#include "store/messages/CKXXMLParser.h"
#include "teams/CMessageTeamLists.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"
#include "platform/CWindowMessageFrame.h"
#include "updater/app/CProfileObject.h"
#include "updater/app/CProfileParser.h"
#include "updater/app/UpdateReply.h"
#include <QtEndian>

#include <initializer_list>
#include "input/EmojiText.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <string>
#include <utility>
#include <vector>

#include <zip.h>

namespace {

// Builds sample inputs in memory and writes each as one file below the folder given on the command
// line, one subfolder per fuzz target. The functions that main calls each prepare bytes for one or
// two targets, mostly through the project's encoders and partly by hand where odd or broken input
// is wanted, and pass them to seed(). They share the output folder and a failure count. A failed
// write, compression or parse check raises the count while the run goes on, and main turns a count
// above zero into exit code 1. The folder must be set before the first seed is written.
QString g_root;
// Failures are counted instead of ending the run, so one run reports every seed that could not be
// written. Main reads the count once, at the end.
int g_failures = 0;

// The target names the subfolder and the name becomes the file name, so two seeds of one target
// need different names or the later replaces the earlier. Empty bytes are valid and give an empty
// file.
void seed(const char *target, const char *name, const QByteArray &bytes)
{
    const QString dir = g_root + QLatin1Char('/') + QLatin1String(target);
    // Opening a file does not create its folder, so the path is made first. On later seeds of the
    // same target the folder exists already and mkpath changes nothing.
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + QLatin1String(name));
    // A short write counts as a failure just as a failed open does, so a truncated seed does not
    // pass unnoticed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "kx_fuzz_seeds: cannot write %s\n", qPrintable(file.fileName()));
        ++g_failures;
    }
}

// The encrypted body alone, without a frame: callers wrap the result with CIMPacketFrame::encode.
// All encrypted packet seeds use the one key from kxfuzz::sessionKey().
QByteArray sealed(const std::string &text)
{
    QByteArray body;
    CIMPacketCipher::encrypt(kxfuzz::sessionKey(), text.data(), uint32_t(text.size()), body);
    return body;
}

// Takes the frame by value, so the caller's bytes stay as they were; packetSeeds uses the same
// encrypted frame again afterwards. The frame must hold at least two bytes, as the last two are
// overwritten.
QByteArray withZeroCrc(QByteArray frame)
{
    frame[frame.size() - 2] = 0;
    frame[frame.size() - 1] = 0;
    return frame;
}

// One login reply serves several targets: it is the plain and the encrypted packet body, a record
// seed and a gzip input. A change here changes all of them.
const char kLoginReply[] = R"({"sid":"auth","cid":"login","sq":1,"data":{"servers":{"im_server":)"
                           R"([{"ip":"127.0.0.1","port":7000}]},"loginRes":{"secretKey":"s",)"
                           R"("accessToken":"t","userInfo":{"username":"alice"}}}})";

void packetSeeds()
{
    // Each frame is encoded once and then joined with others, so one seed holds several frames in
    // a row, as a stream would deliver them.
    const QByteArray plain = CIMPacketFrame::encode(IM_PACKET_PLAIN, QByteArray(kLoginReply));
    const QByteArray beat = CIMPacketFrame::encode(IM_PACKET_HEARTBEAT_REPLY, QByteArray());
    const QByteArray hello = CIMPacketFrame::encode(IM_PACKET_HELLO, QByteArray());
    const QByteArray on = CIMPacketFrame::encode(IM_PACKET_ENCRYPT_SWITCH, QByteArray("*"));
    const QByteArray secret = CIMPacketFrame::encode(IM_PACKET_ENCRYPTED, sealed(kLoginReply));
    const QByteArray push = CIMPacketFrame::encode(
        IM_PACKET_ENCRYPTED, sealed(R"({"sid":"auth","cid":"kicked","sq":0,"data":{}})"));
    // The first byte chooses how the stream is cut into pieces.
    seed("packet_frame", "plain-and-heartbeats", '\x01' + plain + beat + hello);
    // The switch frame goes ahead of the two encrypted frames, so the stream announces encryption
    // before it uses it.
    seed("packet_frame", "encrypted", '\x07' + on + secret + push);
    seed("packet_frame", "encrypted-zero-crc", '\x2a' + withZeroCrc(secret) + withZeroCrc(push));
    // The five bytes start with 0x20 and go on with four 0xff bytes. They stand between two
    // well-formed frames, so the reader meets them after it has already accepted a frame and with
    // more data behind them.
    seed("packet_frame", "oversized-header",
         '\x03' + beat + QByteArray::fromHex("20ffffffff") + plain);
    // A whole frame followed by the first half of another: the stream ends while a frame is still
    // incomplete.
    seed("packet_frame", "cut-short", '\x05' + plain + secret.left(secret.size() / 2));
}

// The record's own toJson decides the field names and types in the seed, so the seed follows the
// record class. The value starts as an empty object, which the record then fills.
std::string written(CJsonParam &record)
{
    Json::Value v(Json::objectValue);
    record.toJson(v);
    return CJsonParam::JsonObjToString(v);
}

void recordSeeds()
{
    // The team is read from JSON and written out again before it becomes a seed, so the seed holds
    // what the record writes and not the text below. That text mixes forms on purpose of variety:
    // a negative time, a nested object, and max_admin_count as a string beside plain numbers.
    CTeamParam team;
    team.getFromJson([] {
        Json::Value v;
        CJsonParam::parseJson(
            R"({"team_id":"1234567890123456","app_key":"k2","type":"group","name":"名字",)"
            R"("owner":"o","level":3,"member_num":25,"created_at":1700000000,"updated_at":-1,)"
            R"("member_updated_at":3,"server_sustom":{"x":[1,2]},"custom":"c","valid":true,)"
            R"("inviterule":4,"enable_member_invite":true,"max_admin_count":"5"})",
            v);
        return v;
    }());
    seed("records", "team", QByteArray::fromStdString(written(team)));
    // Small records full of numbers, for the mutations that change them.
    CTeamParam freshTeam;
    seed("records", "team-default", QByteArray::fromStdString(written(freshTeam)));
    CTeamMemberParam freshMember;
    seed("records", "member-default", QByteArray::fromStdString(written(freshMember)));
    CUserOnlineStatus freshStatus;
    seed("records", "presence-default", QByteArray::fromStdString(written(freshStatus)));
    CTeamMemberParam member;
    member.setTeamId("t1");
    member.setAccount("alice");
    member.setJoinTime(1700000000);
    member.setRole(CTeamMemberParam::ROLE_MANAGER);
    seed("records", "member", QByteArray::fromStdString(written(member)));
    CMessageTeamMembers members;
    members.getMembers().push_back(member);
    seed("records", "members", QByteArray::fromStdString(written(members)));
    // The list around the team is put together by hand, with the record's own output as its one
    // element. Here timetag is a string while totalcounts is a number.
    seed("records", "team-list",
         QByteArray(R"({"teamlist":[)") + QByteArray::fromStdString(written(team))
             + R"(],"timetag":"9","totalcounts":1})");
    CRoleParam role;
    role.code = "CONTACT_DEPART_INCLUDE";
    role.value = "10";
    role.id = "1";
    seed("records", "role-list",
         QByteArray(R"({"code":1,"msg":"ok","data":[)") + QByteArray::fromStdString(written(role))
             + "]}");
    CUserOnlineStatus status;
    status.setUserId("alice");
    status.setUserApp("velka-test");
    status.setUserPCOnlineStatus(USER_STATUS_ONLINE);
    status.setUserMobileOnlineStatus(2);
    seed("records", "presence", QByteArray("{\"users\":[") + QByteArray::fromStdString(written(status)) + "]}");
    seed("records", "login-reply", kLoginReply);
    // The second link has a number for hrefName and no hrefContent, so the reader meets a wrong
    // type and an absent field after a complete entry.
    seed("records", "links", R"([{"hrefContent":"https://x/","hrefName":"x"},{"hrefName":1}])");
    seed("records", "phone-area", R"({"code":1,"data":[{"city":"c","province":"p"}]})");
    seed("records", "remote-help", R"({"sessionid":"s","ip":"1.2.3.4","repeaterip":"r","connectid":"c"})");
    seed("records", "error", R"({"err":{"code":12001,"msg":"account or password error"}})");
    // The content field is itself JSON text inside a string, so a reader may have to parse twice.
    seed("records", "favorites", R"({"code":1,"msg":"ok","data":{"firstPage":1,"lastPage":2,)"
                                 R"("pageNum":1,"size":1,"total":2,"list":[{"id":"f1",)"
                                 R"("favoriteType":"favorite_8","favoriteZev":"u1",)"
                                 R"("username":"U","content":"{}","favoriteTime":"t"}]}})");
}

void iniSeeds()
{
    // The leading byte of each ini seed selects how the rest is read: 0 and 1 go before file bytes
    // in UTF-8 and GBK, 2 and 3 before UTF-16 text. It must stay the first byte of the seed.
    CIniFile file;
    file.setValue(QString(), QStringLiteral("root"), QStringLiteral("top"));
    file.setValue(QStringLiteral("network"), QStringLiteral("msg_server_ip"), QStringLiteral("a,b,"));
    file.setValue(QStringLiteral("network"), QStringLiteral("user_server_port"), QStringLiteral("8443"));
    // The value carries what ini syntax treats specially: a leading blank, a semicolon, quotes and
    // a backslash. The file writer has to keep them apart from its own marks.
    file.setValue(QStringLiteral("login"), QStringLiteral("pass"), QStringLiteral(" x;y \"q\" \\ @"));
    // Section and key contain a slash and a percent sign, and the value has a character outside
    // the 16-bit range followed by a tab and a line break.
    file.setValue(QStringLiteral("a/b"), QStringLiteral("k%1"), QString::fromUtf8("好 \xF0\x9F\x98\x80\t\n"));
    seed("ini", "utf8-file", '\x00' + file.toData());
    CIniFile gbk(QString(), "GBK");
    gbk.setValue(QStringLiteral("quick_reply_phrase"), QStringLiteral("1"), QString::fromUtf8("哦"));
    // GBK has no code for this emoji, unlike the character in the entry before it, so the writer
    // has to deal with a value that its encoding cannot hold.
    gbk.setValue(QStringLiteral("quick_reply_phrase"), QStringLiteral("2"), QString::fromUtf8("\xF0\x9F\x98\x80"));
    seed("ini", "gbk-file", '\x01' + gbk.toData());
    // The zero byte is made as a QByteArray because adding a char to a plain literal would be
    // pointer arithmetic, not joining. The text adds forms written by hand: comments, a quoted
    // semicolon and a line without an equals sign.
    seed("ini", "hand-written", QByteArray(1, '\x00') + "; comment\n[g]\nk = \"quoted ; text\" ; note\n@@v=1\nbad line\n");
    // The text ends in the first half of a surrogate pair with no second half, so it is not valid
    // UTF-16 and cannot be converted to UTF-8 or GBK without a decision about that unit.
    const QString text = QString::fromUtf8("group/名key=value ") + QChar(0xD83D);
    // QString counts 16-bit units, so the byte length is twice its size. The units are stored in
    // the byte order of the machine that makes the seeds.
    seed("ini", "set-text-utf8", '\x02' + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    seed("ini", "set-text-gbk", '\x03' + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
}

void gzipSeeds()
{
    for (const auto &c : {std::make_pair("login-reply", QByteArray(kLoginReply)),
                          std::make_pair("empty", QByteArray()),
                          std::make_pair("repetitive", QByteArray(3000, 'a'))}) {
        uint32_t n = uint32_t(c.second.size());
        // The empty input still gets a buffer of one byte, so there is a real array to hand over
        // while n stays 0.
        boost::shared_array<char> buffer(new char[n ? n : 1]);
        std::memcpy(buffer.get(), c.second.constData(), n);
        // The call works in place on its arguments: afterwards buffer and n describe the
        // compressed stream, and the seed is cut to the new n.
        if (CGZip::gzcompress(buffer, n) != 0) {
            ++g_failures;
            continue;
        }
        seed("gzip", c.first, QByteArray(buffer.get(), int(n)));
    }
    // What the cipher hands over: the stream and its zero padding.
    seed("gzip", "padded", [] {
        uint32_t n = 5;
        boost::shared_array<char> buffer(new char[n]);
        // Five bytes are copied: two braces, the line break, the written zero and the zero that
        // ends the literal. The input thus has zeros inside the compressed data as well as after
        // it.
        std::memcpy(buffer.get(), "{}\n\0", 5);
        CGZip::gzcompress(buffer, n);
        // Eleven zero bytes follow the finished stream, so the reader has to stop at the end of
        // the stream and not at the end of the input.
        return QByteArray(buffer.get(), int(n)) + QByteArray(11, '\0');
    }());
}

void cipherSeeds()
{
    // One cipher object makes all these seeds and keeps its modes between calls. The first four
    // use the modes it starts with, so the changes of mode have to come after them.
    CStringCipher cipher(CStringCipher::defaultKey());
    seed("string_cipher", "short", cipher.encryptBytes("pw123"));
    seed("string_cipher", "empty", cipher.encryptBytes(QByteArray()));
    // Twelve bytes repeated eight times give 96 bytes of very regular text, where compression pays
    // off.
    seed("string_cipher", "compressed", cipher.encryptBytes(QByteArray("Zugangswort ").repeated(8)));
    // This seed is the text form, while the others are raw bytes. The input mixes characters of
    // two, three and four UTF-8 bytes.
    seed("string_cipher", "text-form", cipher.encryptToString(QString::fromUtf8("Kennwort-ä€😀")).toLatin1());
    cipher.setIntegrityProtectionMode(CStringCipher::ProtectionHash);
    cipher.setCompressionMode(CStringCipher::CompressionAlways);
    seed("string_cipher", "hash-always-compressed", cipher.encryptBytes("P@ssw0rd"));
}

// A package as the directory service sends it: a folder entry and a file in it.
QByteArray zipOf(const std::vector<std::pair<std::string, std::string>> &entries,
    const std::string &comment = std::string())
{
    // The archive goes through a scratch file directly in the output folder, which must exist by
    // now. The archive is made before seed() creates its own subfolder, so main runs zipSeeds
    // after functions that have already written seeds.
    const QString path = g_root + QStringLiteral("/zip.tmp");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return QByteArray();
    for (const auto &entry : entries) {
        // The zeroed entry information leaves date and attributes empty, so no clock time gets
        // into the seed.
        zip_fileinfo info = {};
        // The comment is attached to every entry, not to the archive as a whole, whose own comment
        // is null at the close. The last argument leaves the zip64 form off for the entry.
        zipOpenNewFileInZip64(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0,
            comment.empty() ? nullptr : comment.c_str(), Z_DEFLATED, Z_BEST_COMPRESSION, 0);
        zipWriteInFileInZip(zip, entry.second.data(), unsigned(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, without which the file is no readable archive, so the
    // bytes are read back after this call and not before.
    zipClose(zip, nullptr);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.remove();
    return bytes;
}

void zipSeeds()
{
    // The name with a slash at its end and no content is the folder entry, and the file in that
    // folder follows it.
    seed("zip", "package",
        zipOf({ { "DEPT_20260101/", "" }, { "DEPT_20260101/dept.dat", "records" } }));
    seed("zip", "two-files", zipOf({ { "a.dat", "first" }, { "b.dat", std::string(3000, 'b') } }));
    seed("zip", "comment", zipOf({ { "a.dat", "data" } }, std::string(300, 'c')));
}

void messageXmlSeeds()
{
    seed("message_xml", "advance",
        CKXXMLParser::GenerateAtAdvanceBody(QStringLiteral("yes")).toUtf8());
    // The remind element appears in three ways: directly in the body, nested one level deeper, and
    // without its jid attribute.
    seed("message_xml", "mentions",
        "<body><remind jid='alice'/><p><remind jid='bob@partner'/></p><remind/></body>");
    // The two extra elements differ in the case of their names, which XML treats as different
    // names.
    seed("message_xml", "extras",
        "<m><advance><rule><extra name='a'>1</extra><EXTRA "
        "name='b'>2</EXTRA></rule></advance></m>");
}

void fileBlockSeeds()
{
    // The length is given because the text has a zero byte inside, where a plain literal would end
    // after five characters. The full count is 5 + 1 + 15 = 21.
    const QByteArray block("block\0with zero bytes", 21);
    // Builds one serialized answer around a block. Only the data and the offset vary between the
    // seeds; the size is taken from the data, so the two agree.
    const auto answer = [](const QByteArray &data, uint64_t offset) {
        return QByteArray::fromStdString(CIMFileMessages::build(
            CDataRspParam(0, QStringLiteral("4f1c9a2e"), QStringLiteral("alice"), offset,
                const_cast<char *>(data.constData()), uint64_t(data.size()), 1))
                                             .SerializeAsString());
    };
    seed("file_block", "block", answer(block, 65536));
    seed("file_block", "empty-block", answer(QByteArray(), 0));
    // The offset is 4294967303, which needs more than 32 bits; cut down to 32 bits it would read
    // as 7.
    seed("file_block", "far-block", answer(QByteArray(300, 'z'), (uint64_t(1) << 32) + 7));
    // Fields after the block: the sixth, then the block once more.
    seed("file_block", "block-twice",
        answer(block, 0) + QByteArray("\x30\x05", 2) + QByteArray("\x2a\x03xyz", 5));
}

} // namespace

// A profile and a piece of skin markup as the profile writer writes them.
void xmlSeeds()
{
    // The tree is built with the profile classes and turned into text by the parser's own writer.
    // The text is taken before the root is released, as the writer needs the tree.
    IXmlObject *root = new CProfileObject;
    root->Initialize(QStringLiteral("ResourceDictionary"), nullptr);
    // The last entry holds an ampersand, quotes and angle brackets, which the writer has to escape
    // for the result to stay XML.
    const char *entries[][2] = { { "LanguageName", "English" },
                                 { "ml_Main_Title", "VelkaConnect Update" },
                                 { "ml_Quoted", "Tom & \"Jerry\" <3>" } };
    for (const auto &entry : entries) {
        IXmlObject *text = new CProfileObject;
        text->Initialize(QStringLiteral("sys:String"), root);
        text->SetAttribute(QStringLiteral("x:Key"), QLatin1String(entry[0]));
        text->SetText(QString::fromUtf8(entry[1]));
        root->AddChild(text);
    }
    IXmlObject *window = new CProfileObject;
    window->Initialize(QStringLiteral("Window.Resources"), root);
    window->SetAttribute(QStringLiteral("Name"), QStringLiteral("MainWindow"));
    IXmlObject *setter = new CProfileObject;
    setter->Initialize(QStringLiteral("Setter"), window);
    setter->SetAttribute(QStringLiteral("Property"), QStringLiteral("Width"));
    setter->SetAttribute(QStringLiteral("Value"), QStringLiteral("80"));
    window->AddChild(setter);
    root->AddChild(window);
    CProfileParser parser(nullptr);
    const QByteArray xml = parser.ToXml(root).toUtf8();
    root->Release();
    seed("xml_reader", "profile", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + xml);
    // The same profile behind a UTF-8 byte order mark and a comment, and without an XML
    // declaration.
    seed("xml_reader", "profile-bom", "\xEF\xBB\xBF<!-- a note -->\n" + xml);
}

// Markup as the skin ships it: a resource file naming two dictionaries, and a window.
void cmlSeeds()
{
    const QByteArray resources = "<ResourceDictionary.MergedDictionaries>\n"
                                 "<ResourceDictionary Source=\"d0.cml\"/>\n"
                                 "<ResourceDictionary Source=\"d1.cml\"/>\n"
                                 "</ResourceDictionary.MergedDictionaries>\n";
    const QByteArray control = "<Control.Resources>\n"
                               "<Setter Property=\"FontName\" Value=\"Sans\"/>\n"
                               "</Control.Resources>\n";
    const QByteArray button
        = "<Button.Resources>\n"
          "<Setter Property=\"Width\" Value=\"80\"/>\n"
          "<Style Key=\"Big\"><Setter Property=\"Height\" Value=\"30\"/></Style>\n"
          "</Button.Resources>\n";
    const QByteArray window
        = "<Window Title=\"ml_Main_Title\" Left=\"5\">\n"
          "<Panel><Button Style=\"Big\" Width=\"90\"/><XUnknown><Button/></XUnknown>"
          "</Panel>\n<!-- note --><Text Content=\"a &amp; b\"/>\n</Window>\n";
    // The separator line splits one seed into the several files that a skin consists of. Three of
    // them make four parts: the resource file, two dictionaries and the window.
    const QByteArray cut = "--8<--\n";
    seed("cml_parser", "window", resources + cut + control + cut + button + cut + window);
    // The two dictionaries change places and the input ends in an extra blank, so the order of the
    // dictionaries and the last byte differ from the seed before.
    seed("cml_parser", "window-placed",
        resources + cut + button + cut + control + cut + window + " ");
    // With nothing before or between the separators, the first three parts are empty and the
    // window stands without any dictionary.
    seed("cml_parser", "no-dictionaries", cut + cut + cut + window);
}

void windowMessageSeeds()
{
    // One message of each kind. Fields that a kind does not set here keep the defaults of
    // WindowMessage.
    WindowMessage quit;
    quit.kind = WindowMessage::Sent;
    quit.name = QStringLiteral("notify_app_quit");
    WindowMessage check;
    check.kind = WindowMessage::Posted;
    check.name = QStringLiteral("notify_check_update");
    check.lParam = 1;
    WindowMessage copy;
    copy.kind = WindowMessage::CopyData;
    copy.wParam = 256;
    copy.dataWord = 4242;
    // The record has zero bytes inside, so its length is given: eight bytes before the word and
    // six for the word make 14.
    copy.data = QByteArray("\x01\0\0\0\x01\0\0\0record", 14);
    seed("window_message", "sent", CWindowMessageFrame::encode(quit));
    // Two frames stand back to back, so the reader has to find where the first ends.
    seed("window_message", "posted-then-copy",
         CWindowMessageFrame::encode(check) + CWindowMessageFrame::encode(copy));
}

// Markup as it is pasted: a page's, the message view's own, and one that reaches for more.
void pastedMarkupSeeds()
{
    seed("pasted_markup", "paragraphs",
        "<p style=\"color:red\">a &lt; b</p><div>two<br>lines</div>");
    seed("pasted_markup", "view",
        "<div class=\"history_separator\">x</div><img id=\"accont_headphoto\" src=\"a.png\"/>"
        "<img src=\"qrc:/e.png\"/><img src=\"file://@index0\" width=\"9\" height=\"9\"/>hi");
    // Script that writes markup, a frame with an outside page and pictures from other schemes,
    // then bare quotes and an ampersand outside any tag.
    seed("pasted_markup", "hostile",
        "<script>document.write('<b>x</b>')</script><iframe src=\"http://127.0.0.1:1/\"></iframe>"
        "<img src=\"ftp://x/y.png\"/><img src=\"file:///etc/passwd\"/>\"q\" & 'a'");
}

// Message texts as UTF-16 units, their emoji written by the client's own encoder.
void emojiSeeds()
{
    // QString counts 16-bit units, so the byte length is twice its size. Lone surrogates pass
    // through unchanged, which a conversion to UTF-8 would not allow.
    const auto units = [](const QString &text) {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    const auto e = [](const char *code) { return emojiCodeToText(QLatin1String(code)); };
    seed("emoji_text", "between-letters", units(QStringLiteral("ab") + e("1f604") + "cd"));
    // Two keycaps come from the encoder. The third is put together by hand from an asterisk and
    // the enclosing keycap mark, and the digit at the end has no mark at all.
    seed("emoji_text", "keycaps", units(e("0031") + e("0023") + "*" + QChar(0x20E3) + "9"));
    // A flag is a pair of regional indicator letters. The last pair is written as raw surrogates:
    // 0xD83C with 0xDDE8 is U+1F1E8, and with 0xDDFA it is U+1F1FA.
    seed("emoji_text", "flags", units(e("1f1e8_1f1f3") + e("1f1ef_1f1f5") + QChar(0xD83C)
                                          + QChar(0xDDE8) + QChar(0xD83C) + QChar(0xDDFA)));
    seed("emoji_text", "signs", units(e("00a9") + e("00ae") + QChar(0xA9) + e("263a") + e("2b50")));
    seed("emoji_text", "urls",
        units(QStringLiteral("see http://a.b/c?d=1 now, www.x.y and ftp://h/ f \\\\host\\s ")
            + e("1f600") + QStringLiteral("https:// www.")));
    // The units 0xD83D and 0xDE04 together are U+1F604, but here a letter stands between them. A
    // further first half is followed by a keycap mark instead of a second half.
    seed("emoji_text", "lone-surrogates",
        units(QString(QChar(0xD83D)) + "x" + QChar(0xDE04) + QChar(0xD800) + QChar(0x20E3)));
}

// The update service's replies as the local test server words them.
void updateReplySeeds()
{
    // The release note holds a backslash and the letter n as two characters, not a line break, and
    // the JSON writer escapes the backslash once more.
    const QJsonObject latest { { QStringLiteral("version"), QStringLiteral("1.0.3") },
        { QStringLiteral("bundle"),
            QStringLiteral("https://127.0.0.1:1/update/VelkaConnect_install_1.0.3.exe") },
        { QStringLiteral("releaseNote"), QStringLiteral("Faster.\\nSafer.") },
        { QStringLiteral("forceUpdate"), true } };
    // Varies the two fields that tell the outcomes apart and keeps the same version data in every
    // reply, even where isLatest is true.
    const auto reply = [&](int code, bool isLatest) {
        return QJsonDocument(QJsonObject { { QStringLiteral("code"), code },
                                 { QStringLiteral("isLatest"), isLatest },
                                 { QStringLiteral("data"),
                                     QJsonObject { { QStringLiteral("latestVersion"), latest } } } })
            .toJson(QJsonDocument::Compact);
    };
    seed("update_reply", "listed", reply(0, false));
    seed("update_reply", "bom-first", "\xEF\xBB\xBF" + reply(1, false));
    seed("update_reply", "latest", reply(0, true));
    seed("update_reply", "code-2", reply(2, false));
    UpdateReply parsed;
    // Proves that the seed still reads as a listed update. If the parser and this wording drift
    // apart, the run counts a failure instead of leaving a seed that stops at the first check.
    if (UpdateReply::Parse(reply(0, false).toStdString(), &parsed) != UpdateReply::Listed) {
        std::fprintf(stderr, "kx_fuzz_seeds: the update reply seed does not read\n");
        ++g_failures;
    }
}

// The downloader's inputs: answers and replies as servers word them, and progress records as
// a failed run leaves them.
void downloadSeeds()
{
    // The first byte tells HTTP answers, with 0, from FTP replies, with 1. The zero is made as a
    // QByteArray because a literal that starts with a zero byte would convert to an empty array.
    seed("download_reply", "partial",
        QByteArray(1, '\0') + "HTTP/1.1 206 Partial Content\r\nContent-Length: 4\r\n"
        "Last-Modified: Tue, 15 Nov 1994 08:12:31 GMT\r\n");
    seed("download_reply", "redirect-up",
        QByteArray(1, '\0') + "HTTP/1.1 302 Found\r\nLocation: ../other/new.zip\r\n");
    seed("download_reply", "redirect-away",
        QByteArray(1, '\0') + "HTTP/1.1 301 Moved\r\nLocation: http://mirror.example/x/f.zip\r\n");
    // The literal is split after the first byte because the digits behind it would otherwise be
    // read as part of the hex escape. By FTP's rule the last two numbers give the port: 4 * 256 +
    // 1 = 1025.
    seed("download_reply", "passive", "\x01" "227 Entering Passive Mode (10,0,0,5,4,1).");
    seed("download_reply", "listing",
        "\x01-rw-r--r--   1 ftp      ftp          4096 Mar  3 12:05 f.bin");
    // Writes four bytes with the lowest first on any machine, so the record does not depend on
    // where the seeds are made.
    const auto field = [](QByteArray &bytes, int32_t value) {
        char le[4];
        qToLittleEndian<qint32>(value, le);
        bytes.append(le, 4);
    };
    // The layout is the size, that many data bytes, three words for each part and the count at the
    // end. The count is passed apart from the parts so that the two can disagree. A record of 100
    // bytes with one part takes 4 + 100 + 12 + 4 = 120 bytes.
    const auto record = [&](int32_t size, const QList<QList<int32_t>> &parts, int32_t count) {
        QByteArray bytes;
        field(bytes, size);
        bytes += QByteArray(size, 'd');
        for (const QList<int32_t> &part : parts) {
            for (const int32_t value : part)
                field(bytes, value);
        }
        field(bytes, count);
        return bytes;
    };
    seed("download_record", "one-part", record(100, { { 0, 100, 40 } }, 1));
    // The parts join without a gap: 0 + 4 = 4, 4 + 3 = 7 and 7 + 3 = 10, the full size. The third
    // number of each part stays within its second.
    seed("download_record", "three-parts",
        record(10, { { 0, 4, 0 }, { 4, 3, 1 }, { 7, 3, 3 } }, 3));
    // The count claims 17 parts while one is stored, so a reader that trusts it would look for far
    // more words than the record has.
    seed("download_record", "count-17", record(10, { { 0, 10, 0 } }, 17));
}

// Requests of local programs to the token bridge: little-endian words, then a key.
void tokenBridgeSeeds()
{
    // Takes any number of words, so a seed can be shorter than the usual five; ping below is a
    // single word of four bytes.
    const auto words = [](std::initializer_list<qint32> values) {
        QByteArray bytes;
        for (const qint32 value : values) {
            char le[4];
            qToLittleEndian<qint32>(value, le);
            bytes.append(le, 4);
        }
        return bytes;
    };
    seed("token_bridge", "are-you-there", words({ 0, 0, 0, 0, 0 }));
    seed("token_bridge", "ping", words({ 1 }));
    // The length of 9 takes in the zero that ends the literal, so the key arrives with its
    // terminator: 20 bytes of words and 9 of key make 29. The cleartoken seed does the same with
    // 10 + 1.
    seed("token_bridge", "username", words({ 2, 0, 0, 42, 0 }) + QByteArray("username", 9));
    seed("token_bridge", "cleartoken", words({ 2, 0, 0, 7, 0 }) + QByteArray("ClearToken", 11));
    seed("token_bridge", "unknown-code", words({ 7, 0, 0, 0, 0 }));
}

// Service-number menu values and page addresses, '~' where the token goes.
void serviceNumberSeeds()
{
    seed("sn_addresses", "web", "https://portal.example/news?id=5&username=alice");
    // Three places to fill in one address: two parameters and the fragment behind the hash sign.
    seed("sn_addresses", "filled", "https://portal.example/p?token=~&sso=~&id=1#~");
    // The places are in the path, once right behind a percent escape, and inside a parameter's
    // value with a letter after it.
    seed("sn_addresses", "path", "http://127.0.0.1:8080/a/~/b%2B~?x=~y");
    seed("sn_addresses", "jump", R"({"pcjumpurl":"@KXLINK:opensnurl,2:https://portal.example/j"})");
    seed("sn_addresses", "plainjump", R"({"pcjumpurl":"https://portal.example/j?a=$sso_token"})");
    // Valid JSON whose top level is an array, while the two seeds before it are objects.
    seed("sn_addresses", "array", R"(["https://portal.example/"])");
    // The scheme is not a web one, though the text has http: further on, so a search anywhere in
    // the text would be misled.
    seed("sn_addresses", "script", "javascript:alert('http:')");
    seed("sn_addresses", "velka", "https://portal.example/jump?velka=~&connect=https%3A%2F%2Fx");
}

// Exit code 2 is a wrong call, 1 is at least one failure and 0 means that none was counted. The
// order of the calls matters for zipSeeds, which needs the output folder to exist already.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx_fuzz_seeds <folder>\n");
        return 2;
    }
    // The argument is decoded with the file system's own encoding, so folder names outside ASCII
    // keep working.
    g_root = QFile::decodeName(argv[1]);
    packetSeeds();
    recordSeeds();
    iniSeeds();
    gzipSeeds();
    cipherSeeds();
    zipSeeds();
    messageXmlSeeds();
    xmlSeeds();
    windowMessageSeeds();
    cmlSeeds();
    emojiSeeds();
    fileBlockSeeds();
    updateReplySeeds();
    downloadSeeds();
    pastedMarkupSeeds();
    tokenBridgeSeeds();
    serviceNumberSeeds();
    return g_failures == 0 ? 0 : 1;
}
