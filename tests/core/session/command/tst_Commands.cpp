// Commands, command types and the list of living result handlers.
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMHttpCommand.h"
#include "session/command/CIMTcpCommand.h"
#include "session/command/ICmdResultHandler.h"
#include "session/json/CJsonParam.h"
#include "session/records/CUserOnlineStatus.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the callbacks and keeps the values of the latest one. Being an ICmdResultHandler, it
// enters the list of living handlers when constructed and leaves it when destroyed, which the
// lifetime tests build on.
class RecordingHandler : public ICmdResultHandler
{
public:
    void OnCmdComplete(CIMBaseCommand *command) override
    {
        ++completed;
        lastId = command->getCommandId();
        // The cast is valid only after this check, since the callback receives HTTP commands
        // through the same base pointer.
        if (command->GetExecType() == CMD_EXEC_TCP) {
            auto *tcp = static_cast<CIMTcpCommand *>(command);
            lastError = tcp->isError();
            lastResult = CJsonParam::JsonObjToString(tcp->getResult());
        }
    }
    void OnCmdError(int code, const QString &message, CIMBaseCommand *) override
    {
        ++errors;
        lastCode = code;
        lastMessage = message;
    }

    int completed = 0;
    int errors = 0;
    uint32_t lastId = 0;
    bool lastError = false;
    std::string lastResult;
    int lastCode = 0;
    QString lastMessage;
};

// A param that writes one fixed object and reports its own deletion.
class ProbeParam : public CIMCmdBaseParam
{
public:
    // The flag is optional. It lives outside the param, so it can still be read after the param is
    // gone.
    explicit ProbeParam(bool *deleted = nullptr) : m_deleted(deleted) {}
    ~ProbeParam() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    void toJson(Json::Value &value) override
    {
        value["msg"] = "hi";
        value["n"] = 2;
    }

private:
    bool *m_deleted;
};

} // namespace

// A command type selects a module and a method name. Numbers outside the table, including 0 and
// negative ones, give two empty texts, while 90 and 210 have a module but no method. Command 301
// is empty on purpose of its envelope rule, tested below.
TEST(CommandTypes, table)
{
    struct Case
    {
        int type;
        const char *sid;
        const char *cid;
    };
    const Case cases[] = {
        {1, "auth", "login"},          {2, "team", "create_team"},
        {19, "team", "updatememberinfo"}, {20, "team", "search_teams"},
        {21, "", ""},                  {22, "", ""},
        {23, "team", "update_team_head"}, {24, "team", "update_team_taskmng"},
        {53, "team", "get_team_bulletin_list"}, {72, "team", "get_team_sharefile_list"},
        {90, "team", ""},              {208, "user", "refreshOnlineStatus"},
        {209, "user", "setCache"},     {210, "user", ""},
        {300, "talk", "sendMsg"},      {301, "", ""},
        {400, "sync", "syncDone"},     {0, "", ""},
        {-1, "", ""},
    };
    for (const Case &c : cases) {
        // Neither a handler nor a param is needed to look up the names; null is accepted for both.
        CIMTcpCommand command(nullptr, c.type, nullptr);
        EXPECT_EQ(command.getModuleName(), c.sid) << c.type;
        EXPECT_EQ(command.getMethodName(), c.cid) << c.type;
    }
}

TEST(Commands, envelopeIsCompactAndSorted)
{
    CIMTcpCommand withParam(nullptr, 300, new ProbeParam);
    withParam.setCommandId(17);
    EXPECT_EQ(withParam.buildSendText(),
              R"({"cid":"sendMsg","data":{"msg":"hi","n":2},"sid":"talk","sq":17})");

    CIMTcpCommand noParam(nullptr, 90, nullptr);
    // The largest 32 bit id must appear as 4294967295. Handled as a signed number it would be
    // written as -1.
    noParam.setCommandId(4294967295u);
    // The data key is written as null when there is no param, so the envelope has the same four
    // keys in both cases.
    EXPECT_EQ(noParam.buildSendText(), R"({"cid":"","data":null,"sid":"team","sq":4294967295})");

    // A receipt carries its own envelope: the param's text, not wrapped.
    CIMTcpCommand receipt(nullptr, 301, new ProbeParam);
    receipt.setCommandId(3);
    EXPECT_EQ(receipt.buildSendText(), R"({"msg":"hi","n":2})");
    CIMTcpCommand emptyReceipt(nullptr, 301, nullptr);
    // With neither a param nor a wrapper nothing is left to send, and the text is empty.
    EXPECT_EQ(emptyReceipt.buildSendText(), "");
}

TEST(Commands, baseDefaultsAndCopies)
{
    RecordingHandler handler;
    CIMTcpCommand tcp(&handler, 300, nullptr);
    // A new command has the id 0 until setCommandId is called.
    EXPECT_EQ(tcp.getCommandId(), 0u);
    EXPECT_EQ(tcp.GetExecType(), CMD_EXEC_TCP);
    EXPECT_FALSE(tcp.isError());
    EXPECT_TRUE(tcp.getResult().isNull());

    CIMBaseCommand base(&handler, 5);
    EXPECT_EQ(base.GetExecType(), CMD_EXEC_BASE);
    base.setUserParam("one");
    base.setUserParamExt("ext");
    // The copy has its own user param, so changing it leaves the original alone, but both refer to
    // the same handler.
    CIMBaseCommand copy(base);
    copy.setUserParam("two");
    EXPECT_EQ(base.getUserParam(), "one");
    EXPECT_EQ(copy.getUserParamExt(), "ext");
    EXPECT_EQ(copy.getResultHandler(), &handler);

    CIMHttpCommand http(&handler, 21, HTTP_MODE_POST, "http://h/p", "a=1&b=2");
    EXPECT_EQ(http.GetExecType(), CMD_EXEC_HTTP);
    EXPECT_EQ(http.getPostData(), "a=1&b=2");
    EXPECT_TRUE(http.getFilePath().empty());
    // The path goes in as a QString and comes out as UTF-8 bytes, which the accented letters make
    // visible.
    http.setFilePath(QString::fromUtf8("/tmp/d\xC3\xA9j\xC3\xA0.txt"));
    EXPECT_EQ(http.getFilePath(), "/tmp/d\xC3\xA9j\xC3\xA0.txt");
    QMap<QString, QString> fields{{"k", "v"}};
    // Passing a map selects the multipart constructor: the values are kept as fields and the post
    // data stays empty.
    CIMHttpCommand multipart(&handler, 22, HTTP_MODE_MULTIPART, "http://h/m", fields);
    EXPECT_TRUE(multipart.getPostData().empty());
    EXPECT_EQ(multipart.getFields().value("k"), "v");
}

TEST(Commands, tcpCommandDeletesItsParam)
{
    bool deleted = false;
    {
        // The command takes over the param given to new, so the caller must neither delete it nor
        // hand it to a second command.
        CIMTcpCommand command(nullptr, 300, new ProbeParam(&deleted));
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

TEST(Commands, resultsReachOnlyLivingHandlers)
{
    auto handler = std::make_unique<RecordingHandler>();
    // This address is used again after the handler has been destroyed, but only as a value to look
    // up and never to call through.
    ICmdResultHandler *raw = handler.get();
    EXPECT_TRUE(ICmdResultHandler::IsHandlerValid(raw));
    EXPECT_FALSE(ICmdResultHandler::IsHandlerValid(nullptr));

    Json::Value timeout;
    timeout["code"] = 1000;
    timeout["msg"] = "timeout";

    CIMTcpCommand tcp(raw, 300, nullptr);
    tcp.setCommandId(9);
    // The flag has to be set before the result, because setResult calls the handler at once and
    // the handler reads isError there.
    tcp.setIsError(true);
    tcp.setResult(timeout);
    EXPECT_EQ(handler->completed, 1);
    EXPECT_EQ(handler->lastId, 9u);
    EXPECT_TRUE(handler->lastError);
    EXPECT_EQ(handler->lastResult, R"({"code":1000,"msg":"timeout"})");
    // setError takes the other callback: it raises the error count and leaves the completed count
    // alone.
    tcp.setError(5, "x");
    EXPECT_EQ(handler->errors, 1);

    CIMHttpCommand http(raw, 21, HTTP_MODE_GET, "http://h/", "");
    http.setResult(QByteArray("body"), {{"Content-Type", "application/json"}});
    EXPECT_EQ(handler->completed, 2);
    EXPECT_EQ(http.getResponse(), QByteArray("body"));
    http.setError(28, QString());
    EXPECT_EQ(handler->errors, 2);
    EXPECT_EQ(handler->lastCode, 28);

    // The handler dies while its commands are pending: nothing is called on it.
    handler.reset();
    EXPECT_FALSE(ICmdResultHandler::IsHandlerValid(raw));
    tcp.setResult(timeout);
    tcp.setError(1, "gone");
    http.setResult(QByteArray("late"), {});
    http.setError(1, "gone");
    // An HTTP command stores the response even if its handler is gone, so the body can still be
    // read from the command.
    EXPECT_EQ(http.getResponse(), QByteArray("late"));
    EXPECT_EQ(CJsonParam::JsonObjToString(tcp.getResult()), R"({"code":1000,"msg":"timeout"})");
}

TEST(Commands, tcpCommandWithoutHandlerKeepsNoResult)
{
    CIMTcpCommand command(nullptr, 300, nullptr);
    Json::Value data;
    data["ok"] = true;
    // With no handler set, a TCP command drops the result and getResult stays null. Don't poll
    // such a command for its answer.
    command.setResult(data);
    EXPECT_TRUE(command.getResult().isNull());
}

TEST(Commands, handlerCopiesAreAliveOnTheirOwn)
{
    // The list is shared by the whole process, so the test compares against the count it started
    // with and not against 0.
    const int before = ICmdResultHandler::m_listAllHandlers.size();
    {
        RecordingHandler a;
        // A copied handler has to register itself too. If the copy constructor skipped that,
        // results sent to b would be discarded as if it were dead.
        RecordingHandler b(a);
        EXPECT_EQ(ICmdResultHandler::m_listAllHandlers.size(), before + 2);
        EXPECT_TRUE(ICmdResultHandler::IsHandlerValid(&b));
    }
    EXPECT_EQ(ICmdResultHandler::m_listAllHandlers.size(), before);
}

// A handler made at the address of a dead one is another handler: the dead one's commands find
// nobody, while commands given to the new one reach it.
TEST(Commands, resultsFindTheirHandlerByNumberNotByAddress)
{
    // Raw storage with placement new makes both handlers share one address every time. With
    // ordinary new the reuse would be left to the allocator.
    alignas(RecordingHandler) unsigned char storage[sizeof(RecordingHandler)];
    auto *dead = new (storage) RecordingHandler;
    const uint64_t deadSeq = dead->getHandlerSeq();
    CIMTcpCommand tcp(dead, 300, nullptr);
    CIMHttpCommand http(dead, 21, HTTP_MODE_GET, "http://h/", "");
    EXPECT_EQ(tcp.getResultHandlerSeq(), deadSeq);
    // The destructor takes the handler off the list, but the memory stays, ready for the next
    // object.
    dead->~RecordingHandler();

    auto *reborn = new (storage) RecordingHandler;
    ASSERT_EQ(static_cast<void *>(reborn), static_cast<void *>(dead));
    EXPECT_NE(reborn->getHandlerSeq(), deadSeq);
    EXPECT_EQ(ICmdResultHandler::FindHandler(deadSeq), nullptr);
    EXPECT_EQ(ICmdResultHandler::FindHandler(reborn->getHandlerSeq()), reborn);
    // The number 0 never finds a handler, so it can stand for "none".
    EXPECT_EQ(ICmdResultHandler::FindHandler(0), nullptr);
    EXPECT_TRUE(ICmdResultHandler::IsHandlerValid(reborn)); // the address alone says alive

    Json::Value data;
    data["ok"] = true;
    // These four calls go to commands that still carry the dead handler's number. The lookup fails
    // although a living object sits at that very address, so both counters stay at 0.
    tcp.setResult(data);
    tcp.setError(5, "x");
    http.setResult(QByteArray("late"), {});
    http.setError(28, QString());
    EXPECT_EQ(reborn->completed, 0);
    EXPECT_EQ(reborn->errors, 0);

    // Setting the handler again stores the new number, and from here on the same commands reach
    // the new object.
    tcp.setResultHandler(reborn);
    http.setResultHandler(reborn);
    tcp.setResult(data);
    http.setError(28, QString());
    EXPECT_EQ(reborn->completed, 1);
    EXPECT_EQ(reborn->errors, 1);

    CIMTcpCommand copied(nullptr, 300, nullptr);
    // The cast picks the assignment of the base class, so only the common part is copied and not
    // what CIMTcpCommand adds.
    static_cast<CIMBaseCommand &>(copied) = tcp; // a copy keeps the handler's number
    EXPECT_EQ(copied.getResultHandlerSeq(), reborn->getHandlerSeq());
    // An object made with placement new isn't destroyed by itself. Without this call its entry
    // would stay in the list after the storage is gone.
    reborn->~RecordingHandler();
}
