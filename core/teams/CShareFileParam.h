/*
 * Carries the description of one file shared in a team, with plain accessors around a JSON form.
 * The private fields template lists the members once, and getFromJson and toJson run it with a
 * reading or a writing F. The setters neither check nor convert, so a value goes out as it was
 * set.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <json/json.h>

#include <cstdint>
#include <string>

// One shared file of a team. The task id is that of the transfer that uploaded the file; the
// times are seconds since 1970.
class KXCORE2_EXPORT CShareFileParam : public CIMCmdBaseParam
{
public:
    CShareFileParam();
    CShareFileParam(const CShareFileParam &other);
    CShareFileParam &operator=(const CShareFileParam &other);
    ~CShareFileParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    int32_t getShareFileId() const { return m_nShareFileId; }
    void setShareFileId(int32_t v) { m_nShareFileId = v; }
    std::string getTeamAccount() const { return m_strTeamAccount; }
    void setTeamAccount(const std::string &v) { m_strTeamAccount = v; }
    std::string getUserAccount() const { return m_strUserAccount; }
    void setUserAccount(const std::string &v) { m_strUserAccount = v; }
    std::string getUserApp() const { return m_strUserApp; }
    void setUserApp(const std::string &v) { m_strUserApp = v; }
    std::string getTaskId() const { return m_strTaskId; }
    void setTaskId(const std::string &v) { m_strTaskId = v; }
    std::string getFileName() const { return m_strFileName; }
    void setFileName(const std::string &v) { m_strFileName = v; }
    uint64_t getFileSize() const { return m_nFileSize; }
    void setFileSize(uint64_t v) { m_nFileSize = v; }
    uint32_t getExpireTime() const { return m_nExpireTime; }
    void setExpireTime(uint32_t v) { m_nExpireTime = v; }
    int32_t getStatus() const { return m_nStatus; }
    void setStatus(int32_t v) { m_nStatus = v; }
    uint32_t getCreateAt() const { return m_nCreateAt; }
    void setCreateAt(uint32_t v) { m_nCreateAt = v; }
    uint32_t getUpdateAt() const { return m_nUpdateAt; }
    void setUpdateAt(uint32_t v) { m_nUpdateAt = v; }

private:
    // The body is in CShareFileParam.cpp, so it can be instantiated there but not by code that
    // just includes this header.
    template <typename F> void fields(F &f);

    int32_t m_nShareFileId = 0;
    std::string m_strTeamAccount;
    std::string m_strUserAccount;
    std::string m_strUserApp;
    std::string m_strTaskId;
    std::string m_strFileName;
    // 64 bits wide because a file can pass 4 GiB: 5 GiB is 5368709120 bytes, above the 32-bit
    // maximum of 4294967295.
    uint64_t m_nFileSize = 0;
    uint32_t m_nExpireTime = 0;
    // Not changed by getFromJson: a record with status 0 read into a new object still gives 1 from
    // getStatus, and toJson then writes 1.
    int32_t m_nStatus = 1;
    uint32_t m_nCreateAt = 0;
    uint32_t m_nUpdateAt = 0;
};
