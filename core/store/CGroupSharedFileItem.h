/*
 * Carries the details of one shared file as a plain value. Setters store what they get without
 * checks, and the text getters hand out copies, so changing a returned text does not change the
 * item. No member is a pointer, so a copied item is independent of its source.
 */
#pragma once

#include "runtime/KxCore2Global.h"

#include <cstdint>
#include <string>

// One file in a group's shared-file area, as the group share-file handler reports it. Texts are
// UTF-8 byte strings.
class KXCORE2_EXPORT CGroupSharedFileItem
{
public:
    CGroupSharedFileItem() = default;
    CGroupSharedFileItem(const CGroupSharedFileItem &other) = default;
    // Works member by member, and clone goes through it, so a field added to the class is copied
    // without further code.
    CGroupSharedFileItem &operator=(const CGroupSharedFileItem &other) = default;

    // Copies every field of other.
    void clone(const CGroupSharedFileItem &other) { *this = other; }

    int32_t getShareFileId() const { return m_nShareFileId; }
    void setShareFileId(int32_t v) { m_nShareFileId = v; }
    std::string getTeamAccount() const { return m_strTeamAccount; }
    void setTeamAccount(const std::string &v) { m_strTeamAccount = v; }
    std::string getUserAccount() const { return m_strUserAccount; }
    void setUserAccount(const std::string &v) { m_strUserAccount = v; }
    std::string getTaskId() const { return m_strTaskId; }
    void setTaskId(const std::string &v) { m_strTaskId = v; }
    std::string getFileName() const { return m_strFileName; }
    void setFileName(const std::string &v) { m_strFileName = v; }
    // The whole size: shared files may be larger than 2 GiB.
    int64_t getFileSize() const { return static_cast<int64_t>(m_nFileSize); }
    // Held unsigned but read back signed: sizes up to 2^63 - 1 come out as they went in, for
    // example 3221225472 bytes (3 GiB).
    void setFileSize(uint64_t v) { m_nFileSize = v; }
    uint32_t getExpireTime() const { return m_nExpireTime; }
    void setExpireTime(uint32_t v) { m_nExpireTime = v; }
    int32_t getStatus() const { return m_nStatus; }
    void setStatus(int32_t v) { m_nStatus = v; }
    uint32_t getCreateAt() const { return m_nCreateAt; }
    void setCreateAt(uint32_t v) { m_nCreateAt = v; }
    uint32_t getUpdateAt() const { return m_nUpdateAt; }
    void setUpdateAt(uint32_t v) { m_nUpdateAt = v; }
    int32_t getFileType() const { return m_nFileType; }
    void setFileType(int32_t v) { m_nFileType = v; }
    std::string getFilePath() const { return m_strFilePath; }
    void setFilePath(const std::string &v) { m_strFilePath = v; }

private:
    int32_t m_nShareFileId = 0;
    std::string m_strTeamAccount;
    std::string m_strUserAccount;
    std::string m_strTaskId;
    std::string m_strFileName;
    uint64_t m_nFileSize = 0;
    uint32_t m_nExpireTime = 0;
    // The one number that does not start at 0: an item whose status was never set reports 1.
    int32_t m_nStatus = 1;
    uint32_t m_nCreateAt = 0;
    uint32_t m_nUpdateAt = 0;
    int32_t m_nFileType = 0;
    std::string m_strFilePath;
};
