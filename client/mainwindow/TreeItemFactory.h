#pragma once

#include <QFont>
#include <QMutex>
#include <QString>

#include <vector>

class CImageCache;
class CKxTreeListData;
class CTreeItemInfo;

// The fonts the rows of one look share, made at first use: a row keeps a copy of the shared
// font, not a font of its own. A copy of a look starts without fonts. Any thread.
class CTreeItemFonts
{
public:
    CTreeItemFonts() = default;
    CTreeItemFonts(const CTreeItemFonts &) { }
    CTreeItemFonts &operator=(const CTreeItemFonts &) { return *this; }

    // The family at a pixel size (0 keeps the family's default size) and weight.
    QFont font(const QString &family, int pixelSize, int weight) const;

private:
    struct Entry
    {
        QString family;
        int pixelSize;
        int weight;
        QFont font;
    };
    mutable QMutex m_mutex;
    mutable std::vector<Entry> m_entries;
};

// What the tree item factory reads beyond a row's description: the skin's font and whether its
// colour is dark, the UI factor, the word that stands for an emoji and the built-in pictures.
// current() reads them on the GUI thread; a build job carries its copy to the worker, so that no
// worker touches the skin style, the localizer or the model hub.
struct CTreeItemLook
{
    QString fontName;
    // The skin's UI font size (12 times the UI factor).
    int fontSize = 12;
    double factor = 1.0;
    bool darkSkin = false;
    // The localised "IDS_CHAT_REPLACE_EMOTION".
    QString emotionWord;
    CImageCache *images = nullptr;
    // The rows' fonts, made from the fields above as they are when a font is first asked for.
    CTreeItemFonts fonts;

    // The look of now. GUI thread.
    static CTreeItemLook current();
};

// The widget library's row data for an item type, built from a row description: the one place
// where every list gets its look. Null for a null description and for the types 4 to 10, 16,
// 26 to 28, negative types and every type above 30. The caller owns the result until it hands
// it to the model. Any thread: it reads only the description and the look.
//
// Conversation rows (type 15) show the mute mark when m_muted is set (their builders read the
// user's mute settings when the job is queued) and always for the two helper entries.
CKxTreeListData *createTreeListData(
    int itemType, const CTreeItemInfo *info, const CTreeItemLook &look);
// The same with the look of now, and for conversation rows the mute mark from the user's mute
// settings (conversationMuted). GUI thread.
CKxTreeListData *createTreeListData(int itemType, CTreeItemInfo *info);

// Whether a conversation row shows the mute mark: a service number's or a team's mute type is 1
// (CUserAccount::GetServiceNoMuteType, CUserAccount::GetGroupMuteType); the group helper and
// the service-number helper always. GUI thread.
bool conversationMuted(const QString &jid);
