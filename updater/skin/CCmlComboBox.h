#pragma once

#include "updater/skin/CCmlRowElement.h"

class CxSkinComboBox;

// The markup's "ComboBox": the common set, then the box, its drop list and the list's rows'
// look. A picture that does not load is skipped and loading goes on; unknown names are taken.
class CCmlComboBox : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;

private:
    CxSkinComboBox *comboBox() const;
};

// The markup's "ComboBoxItem": one row of the parent combo box, added when the element ends.
class CCmlComboBoxItem : public CCmlRowElement
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    int Create() override;

private:
    QString m_name;
    QString m_content;
    int m_parentIndex = -1;
    QString m_image;
    QString m_selectedImage;
};
