#pragma once

#include "updater/skin/IXmlObject.h"

#include <QString>

#include <utility>
#include <vector>

// The plain element object: what IXmlObject describes and nothing more. Heap only.
class CXmlObject : public IXmlObject
{
public:
    CXmlObject() = default;
    CXmlObject(const CXmlObject &) = delete;
    CXmlObject &operator=(const CXmlObject &) = delete;

    int Initialize(const QString &name, IXmlObject *parent) override;
    int Release() override;
    int AddChild(IXmlObject *child) override;
    int SetAttribute(const QString &name, const QString &value) override;
    int OnComplete() override;
    QString GetName() const override;
    QString GetText() const override;
    int SetText(const QString &text) override;
    int GetChildCount() const override;
    IXmlObject *GetParent() const override;
    int GetDepth() const override;
    IXmlObject *GetChild(int index) const override;
    int GetAttributeCount() const override;
    int GetAttribute(QString &name, QString &value, int index) const override;
    int FindAttribute(const QString &name, QString &value) const override;

protected:
    ~CXmlObject() override = default;

private:
    // Hands the children over without releasing them, so that a deep tree is released without
    // one stack frame per level.
    std::vector<IXmlObject *> takeChildren();

    QString m_name;
    QString m_text;
    IXmlObject *m_parent = nullptr;
    std::vector<IXmlObject *> m_children;
    std::vector<std::pair<QString, QString>> m_attributes;
};

// A new empty element object; null when memory runs out.
IXmlObject *CreateXmlObject();
