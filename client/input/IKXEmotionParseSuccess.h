#pragma once

class QString;

// The listener of the emoji parser (parseEmotionText): it receives the pieces of a text in their
// order. The parser never owns it; implementers derive from it beside their widget base.
class IKXEmotionParseSuccess
{
public:
    // A plain text piece.
    virtual void OnParseText(const QString &text) = 0;
    // One emoji code ("1f604", "0031", "1f1e8_1f1f3").
    virtual void OnParseEmotion(const QString &code) = 0;
    // One URL piece, from its marker ("http://", "www.", ...) over its URL characters.
    virtual void OnParseUrl(const QString &url) = 0;
};
