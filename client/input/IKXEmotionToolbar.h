#pragma once

class QString;

// The receiver of the emotion picker's choice: the window that opened the picker.
class IKXEmotionToolbar
{
public:
    // A cell of an emoji page was chosen; its picture's URL.
    virtual void InsertEmotion(const QString &url) = 0;
    // A cell of a custom-expression page was chosen; its picture's URL.
    virtual void InsertExpression(const QString &url) = 0;
    // The picker was shown (true) or hidden (false).
    virtual void SetEmotionButtonChecked(bool checked) = 0;
};
