#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "teams/CBulletinParam.h"
#include "teams/CShareFileParam.h"

#include <json/json.h>

#include <cstdint>
#include <list>
#include <string>

// Replies of the bulletin and shared-file commands.

// One bulletin: the body is the bulletin object itself.
class KXCORE2_EXPORT CMessageBulletin : public CIMCmdBaseParam
{
public:
    CMessageBulletin();
    CMessageBulletin(const CMessageBulletin &other);
    CMessageBulletin &operator=(const CMessageBulletin &other);
    ~CMessageBulletin() override;

    // True whatever the bulletin made of the value.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    CBulletinParam getBulletin() const { return m_bulletin; }
    void setBulletin(const CBulletinParam &bulletin) { m_bulletin = bulletin; }

private:
    CBulletinParam m_bulletin;
};

// A page of bulletins, newest first in the server's order, and how many there are in all.
class KXCORE2_EXPORT CMessageBulletinList : public CIMCmdBaseParam
{
public:
    CMessageBulletinList();
    CMessageBulletinList(const CMessageBulletinList &other);
    CMessageBulletinList &operator=(const CMessageBulletinList &other);
    ~CMessageBulletinList() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    std::list<CBulletinParam> getBulletinItems() const { return m_listBulletins; }
    void setBulletinItems(const std::list<CBulletinParam> &v) { m_listBulletins = v; }
    uint32_t getTotalCounts() const { return m_nTotalCounts; }
    void setTotalCounts(uint32_t v) { m_nTotalCounts = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strTeamId;
    std::list<CBulletinParam> m_listBulletins;
    uint32_t m_nTotalCounts = 0;
};

// One shared file: the body is the shared-file object itself.
class KXCORE2_EXPORT CMessageShareFile : public CIMCmdBaseParam
{
public:
    CMessageShareFile();
    CMessageShareFile(const CMessageShareFile &other);
    CMessageShareFile &operator=(const CMessageShareFile &other);
    ~CMessageShareFile() override;

    // True whatever the file record made of the value.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    CShareFileParam getShareFileInfo() const { return m_shareFile; }
    void setShareFileInfo(const CShareFileParam &file) { m_shareFile = file; }

private:
    CShareFileParam m_shareFile;
};

// A page of a team's shared files and how many there are in all.
class KXCORE2_EXPORT CMessageShareFileList : public CIMCmdBaseParam
{
public:
    CMessageShareFileList();
    CMessageShareFileList(const CMessageShareFileList &other);
    CMessageShareFileList &operator=(const CMessageShareFileList &other);
    ~CMessageShareFileList() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    std::list<CShareFileParam> getShareFileItems() const { return m_listShareFiles; }
    void setShareFileItems(const std::list<CShareFileParam> &v) { m_listShareFiles = v; }
    uint32_t getTotalCounts() const { return m_nTotalCounts; }
    void setTotalCounts(uint32_t v) { m_nTotalCounts = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strTeamId;
    std::list<CShareFileParam> m_listShareFiles;
    uint32_t m_nTotalCounts = 0;
};
