/*
 * Declares the parts a chat message body is made of: a base that holds the kind and seven classes
 * for the concrete contents. A derived constructor passes its kind to the base, and the virtual
 * toJson and getFromJson let a caller handle a body through base pointers. To read a mixed body,
 * the caller turns the "type" text into a kind, creates the matching object and calls its
 * getFromJson. The caller also decides by withType whether a written object names its kind. The
 * setters store what they are given without checks.
 */
#pragma once

#include "runtime/KxCore2Global.h"

#include <json/json.h>

#include <cstdint>
#include <string>

// The content objects of a chat message body. In a mixed body each object carries its kind
// in "type"; a body of one object is written without it.
enum MSG_OBJ_TYPE : int32_t {
    // Also the answer of getObjType for a text it does not know, so a caller should test for it
    // before creating an object.
    MSG_OBJ_NONE = 0,
    MSG_OBJ_TEXT = 1,
    MSG_OBJ_IMAGE = 2,
    MSG_OBJ_FILE = 3,
    MSG_OBJ_LOCATION = 4,
    MSG_OBJ_AUDIO = 5,
    MSG_OBJ_REMIND = 6,
    // The one content kind that getObjType never returns, so a card has to be recognised by
    // something other than its "type" text.
    MSG_OBJ_TASKMNG = 7,
};

// Base of the content objects. It holds the kind and nothing else; the contents and their JSON
// members belong to the derived classes.
class KXCORE2_EXPORT CMessageObj
{
public:
    // Explicit, so that a bare kind does not turn into a content object by itself where one is
    // expected.
    explicit CMessageObj(MSG_OBJ_TYPE type);
    CMessageObj(const CMessageObj &other);
    // Copies the kind too. Between two objects of the same class this changes nothing; through
    // base references it copies the kind without the derived contents.
    CMessageObj &operator=(const CMessageObj &other);

    // Writes "type" (the kind's name; empty for a task card) only when withType is set.
    virtual void toJson(Json::Value &value, bool withType);
    // Virtual, so that deleting a derived object through a base pointer also destroys its strings.
    virtual ~CMessageObj();
    // False when the value is neither an object nor null.
    virtual bool getFromJson(const Json::Value &value);

    MSG_OBJ_TYPE getType() const { return m_nType; }
    // The kind named by a "type" text; 0 for any other text (a task card has no name).
    static MSG_OBJ_TYPE getObjType(const std::string &name);

private:
    // Has no setter: it comes from the constructor, and assignment is the one thing that can
    // change it later.
    MSG_OBJ_TYPE m_nType;
};

// A piece of text with one style for the whole of it; text in two styles needs two objects.
class KXCORE2_EXPORT CMessageTextObj : public CMessageObj
{
public:
    CMessageTextObj();
    CMessageTextObj(const CMessageTextObj &other);
    CMessageTextObj &operator=(const CMessageTextObj &other);
    ~CMessageTextObj() override;

    void toJson(Json::Value &value, bool withType) override;
    bool getFromJson(const Json::Value &value) override;

    // The text getters return copies, so changing the result does not change the object; use the
    // setter for that.
    std::string getText() const { return m_strText; }
    void setText(const std::string &v) { m_strText = v; }
    std::string getFontName() const { return m_strFontName; }
    void setFontName(const std::string &v) { m_strFontName = v; }
    unsigned int getFontSize() const { return m_nFontSize; }
    void setFontSize(unsigned int v) { m_nFontSize = v; }
    std::string getColor() const { return m_strColor; }
    void setColor(const std::string &v) { m_strColor = v; }
    unsigned int getBold() const { return m_nBold; }
    void setBold(unsigned int v) { m_nBold = v; }
    unsigned int getItalic() const { return m_nItalic; }
    void setItalic(unsigned int v) { m_nItalic = v; }
    unsigned int getUnderline() const { return m_nUnderline; }
    void setUnderline(unsigned int v) { m_nUnderline = v; }
    unsigned int getStrikeout() const { return m_nStrikeout; }
    void setStrikeout(unsigned int v) { m_nStrikeout = v; }

private:
    std::string m_strText;
    std::string m_strFontName;
    // The size that is written when none was set, and that stays when a parsed object has no
    // readable "fsize".
    unsigned int m_nFontSize = 12;
    std::string m_strColor;
    // This and the three flags below are numbers, not booleans, and pass through unclamped: a 2
    // that was read is written as 2.
    unsigned int m_nBold = 0;
    unsigned int m_nItalic = 0;
    unsigned int m_nUnderline = 0;
    unsigned int m_nStrikeout = 0;
};

// A picture, described by its size and the id of a task; the image bytes are not held here.
class KXCORE2_EXPORT CMessageImageObj : public CMessageObj
{
public:
    CMessageImageObj();
    CMessageImageObj(const CMessageImageObj &other);
    CMessageImageObj &operator=(const CMessageImageObj &other);
    ~CMessageImageObj() override;

    void toJson(Json::Value &value, bool withType) override;
    // Width and height are written for the peer but never read back.
    bool getFromJson(const Json::Value &value) override;

    std::string getTaskId() const { return m_strTaskId; }
    void setTaskId(const std::string &v) { m_strTaskId = v; }
    uint32_t getFileSize() const { return m_nFileSize; }
    void setFileSize(uint32_t v) { m_nFileSize = v; }
    unsigned int getWidth() const { return m_nWidth; }
    void setWidth(unsigned int v) { m_nWidth = v; }
    unsigned int getHeight() const { return m_nHeight; }
    void setHeight(unsigned int v) { m_nHeight = v; }

private:
    std::string m_strTaskId;
    // 32 bits wide, so sizes from 4 GiB up do not fit: the reader keeps their low half.
    uint32_t m_nFileSize = 0;
    // Width and height are written even when not set, so a peer sees 0 for a size nobody filled
    // in.
    unsigned int m_nWidth = 0;
    unsigned int m_nHeight = 0;
};

// A file, described by its name, size and ids; its contents are not held here.
class KXCORE2_EXPORT CMessageFileObj : public CMessageObj
{
public:
    CMessageFileObj();
    CMessageFileObj(const CMessageFileObj &other);
    CMessageFileObj &operator=(const CMessageFileObj &other);
    ~CMessageFileObj() override;

    void toJson(Json::Value &value, bool withType) override;
    bool getFromJson(const Json::Value &value) override;

    std::string getFileName() const { return m_strFileName; }
    void setFileName(const std::string &v) { m_strFileName = v; }
    uint64_t getFileSize() const { return m_nFileSize; }
    void setFileSize(uint64_t v) { m_nFileSize = v; }
    bool getIsOnline() const { return m_bIsOnline; }
    void setIsOnline(bool v) { m_bIsOnline = v; }
    int32_t getShareFileId() const { return m_nShareFileId; }
    void setShareFileId(int32_t v) { m_nShareFileId = v; }
    std::string getTaskId() const { return m_strTaskId; }
    void setTaskId(const std::string &v) { m_strTaskId = v; }
    // The local path of the file; never serialised.
    std::string getFilePath() const { return m_strFilePath; }
    void setFilePath(const std::string &v) { m_strFilePath = v; }

private:
    std::string m_strFileName;
    // 64 bits wide, unlike the sizes of pictures and voice clips, so files above 4 GiB keep their
    // true size.
    uint64_t m_nFileSize = 0;
    bool m_bIsOnline = false;
    // 0 stands for no id. Ids above 0 are written, and a parse without the key leaves this field
    // alone, so use a fresh object where an old id must not linger.
    int32_t m_nShareFileId = 0;
    std::string m_strTaskId;
    std::string m_strFilePath;
};

// A place: a description and a pair of coordinates.
class KXCORE2_EXPORT CMessageLocationObj : public CMessageObj
{
public:
    CMessageLocationObj();
    CMessageLocationObj(const CMessageLocationObj &other);
    CMessageLocationObj &operator=(const CMessageLocationObj &other);
    ~CMessageLocationObj() override;

    void toJson(Json::Value &value, bool withType) override;
    bool getFromJson(const Json::Value &value) override;

    std::string getDescription() const { return m_strDescription; }
    void setDescription(const std::string &v) { m_strDescription = v; }
    double getLatitude() const { return m_dLatitude; }
    void setLatitude(double v) { m_dLatitude = v; }
    // The name is spelled so in the exported interface.
    double getLogitude() const { return m_dLogitude; }
    void setLogitude(double v) { m_dLogitude = v; }

private:
    std::string m_strDescription;
    // Both coordinates start at 0.0 and are written even when not set; no range is checked, and
    // nothing marks them as missing.
    double m_dLatitude = 0.0;
    double m_dLogitude = 0.0;
};

// A voice clip, described by its length, size, name and task id; the sound itself is not held
// here.
class KXCORE2_EXPORT CMessageAudioObj : public CMessageObj
{
public:
    CMessageAudioObj();
    CMessageAudioObj(const CMessageAudioObj &other);
    CMessageAudioObj &operator=(const CMessageAudioObj &other);
    ~CMessageAudioObj() override;

    void toJson(Json::Value &value, bool withType) override;
    bool getFromJson(const Json::Value &value) override;

    unsigned int getDuration() const { return m_nDuration; }
    void setDuration(unsigned int v) { m_nDuration = v; }
    uint32_t getFileSize() const { return m_nFileSize; }
    void setFileSize(uint32_t v) { m_nFileSize = v; }
    std::string getFileName() const { return m_strFileName; }
    void setFileName(const std::string &v) { m_strFileName = v; }
    std::string getTaskId() const { return m_strTaskId; }
    void setTaskId(const std::string &v) { m_strTaskId = v; }

private:
    // Passed through as it is, with no unit converted, so the two ends must agree on the unit.
    unsigned int m_nDuration = 0;
    // 32 bits wide, cut on reading in the same way as the size of a picture.
    uint32_t m_nFileSize = 0;
    std::string m_strFileName;
    std::string m_strTaskId;
};

// A mention of one member inside a mixed body.
class KXCORE2_EXPORT CMessageRemindObj : public CMessageObj
{
public:
    CMessageRemindObj();
    CMessageRemindObj(const CMessageRemindObj &other);
    CMessageRemindObj &operator=(const CMessageRemindObj &other);
    ~CMessageRemindObj() override;

    void toJson(Json::Value &value, bool withType) override;
    bool getFromJson(const Json::Value &value) override;

    std::string getAccount() const { return m_strAccount; }
    void setAccount(const std::string &v) { m_strAccount = v; }
    std::string getText() const { return m_strText; }
    void setText(const std::string &v) { m_strText = v; }

private:
    // Written as "uid"; the text shown for the mention is kept apart in the field below.
    std::string m_strAccount;
    std::string m_strText;
};

// A task-management card. Its message type is not serialised: it decides the subtype.
class KXCORE2_EXPORT CMessageTaskmngObj : public CMessageObj
{
public:
    CMessageTaskmngObj();
    CMessageTaskmngObj(const CMessageTaskmngObj &other);
    CMessageTaskmngObj &operator=(const CMessageTaskmngObj &other);
    ~CMessageTaskmngObj() override;

    void toJson(Json::Value &value, bool withType) override;
    bool getFromJson(const Json::Value &value) override;

    std::string getTitle1() const { return m_strTitle1; }
    void setTitle1(const std::string &v) { m_strTitle1 = v; }
    std::string getTitle2() const { return m_strTitle2; }
    void setTitle2(const std::string &v) { m_strTitle2 = v; }
    int32_t getMsgType() const { return m_nMsgType; }
    // For the code that picks the subtype: the value does not reach the JSON, so set it before the
    // subtype is chosen.
    void setMsgType(int32_t v) { m_nMsgType = v; }
    std::string getBusiType() const { return m_strBusiType; }
    void setBusiType(const std::string &v) { m_strBusiType = v; }
    std::string getURL() const { return m_strURL; }
    void setURL(const std::string &v) { m_strURL = v; }
    std::string getScene() const { return m_strScene; }
    void setScene(const std::string &v) { m_strScene = v; }

private:
    std::string m_strTitle1;
    std::string m_strTitle2;
    // Stays 0 in a freshly parsed card until setMsgType is called.
    int32_t m_nMsgType = 0;
    std::string m_strBusiType;
    std::string m_strURL;
    std::string m_strScene;
};
