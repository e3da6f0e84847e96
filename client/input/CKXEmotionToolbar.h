#pragma once

#include <QString>

// The expression picker's look-ups between an emoji code and the URL of its picture, which
// every input, view and send path uses: the picture of a code is "emoji_" + code + ".png" in
// the "emotion" folder of the program folder, named by its file URL. The tables are made from
// the emoji table on first use (again when the program folder changes). GUI thread.
class CKXEmotionToolbar
{
public:
    // The picture URL of a code; empty for a code outside the emoji table.
    static QString GetEmotionPath(const QString &code);
    // The code whose picture URL equals the argument exactly (letter case included); empty
    // when none does.
    static QString GetEmotionCode(const QString &url);
};
