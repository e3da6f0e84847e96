#include "input/CKXEmotionToolbar.h"

#include "input/EmojiTable.h"
#include "platform/KxPlatform.h"

#include <QHash>
#include <QUrl>
#include <QVector>

namespace {

// The five class tables (code -> picture URL) and the way back, for one program folder.
struct EmotionTables
{
    QString programDir;
    QVector<QHash<QString, QString>> classes;
    QHash<QString, QString> codesByUrl;
};

QString pictureFile(const QString &programDir, const QString &code)
{
    return programDir + QStringLiteral("/emotion/") + emojiPictureFileName(code);
}

const EmotionTables &tables()
{
    static EmotionTables t;
    const QString programDir = KxPlatform::knownFolders()->applicationDir();
    if (!t.classes.isEmpty() && t.programDir == programDir)
        return t;
    t = EmotionTables();
    t.programDir = programDir;
    t.classes.resize(kxemoji::kClassCount);
    for (int c = 0; c < kxemoji::kClassCount; ++c) {
        for (const QString &code : emojiClassCodes(c)) {
            if (code.isEmpty())
                continue;
            const QString url = QUrl::fromLocalFile(pictureFile(programDir, code)).toString();
            t.classes[c].insert(code, url);
            // "1f303" stands in two classes with one URL.
            if (!t.codesByUrl.contains(url))
                t.codesByUrl.insert(url, code);
        }
    }
    return t;
}

} // namespace

QString CKXEmotionToolbar::GetEmotionPath(const QString &code)
{
    for (const QHash<QString, QString> &table : tables().classes) {
        const auto it = table.constFind(code);
        if (it != table.constEnd())
            return it.value();
    }
    return QString();
}

QString CKXEmotionToolbar::GetEmotionCode(const QString &url)
{
    return tables().codesByUrl.value(url);
}
