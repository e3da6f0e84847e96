#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QTemporaryDir>
#include <QWidget>

class CKxTreeDialog;
class CKxTreelist;

// The gallery's page of tree lists: a row of every kind, a contact tree with photos, presence
// and badges, an organisation tree with check icons, and a tree dialog. Its pictures are painted
// at run time at twice their base size, as the client's are; sizes are multiplied by the UI
// factor set before the page is made.
class CGalleryListPage : public QWidget
{
    Q_OBJECT
public:
    explicit CGalleryListPage(QWidget *parent = nullptr);
    ~CGalleryListPage() override;

    CKxTreelist *rowsList() const { return m_pRows; }
    CKxTreelist *contactTree() const { return m_pContacts; }
    CKxTreelist *orgTree() const { return m_pOrg; }
    CKxTreeDialog *treeDialog() const { return m_pDialog; }

    // The colours the pictures are painted in, for the gallery's test.
    static QColor photoColor(int person);
    static QColor presenceColor() { return QColor(60, 190, 80); }
    static int presenceSize() { return 12; }
    static QColor checkOffColor() { return QColor(150, 160, 175); }
    static QColor checkOnColor() { return QColor(33, 111, 196); }
    static QColor buttonColor() { return QColor(90, 60, 170); }
    static QColor rowColor() { return QColor(255, 255, 255); }
    static QColor hoverColor() { return QColor(228, 239, 252); }
    static QColor expandedColor() { return QColor(240, 242, 245); }

private:
    void paintPictures();
    QImage *picture(const QImage &image);
    void fillRows();
    void fillContacts();
    void fillOrganisation();
    void buildDialog();
    int scaled(int pixels) const;

    CKxTreelist *m_pRows = nullptr;
    CKxTreelist *m_pContacts = nullptr;
    CKxTreelist *m_pOrg = nullptr;
    CKxTreeDialog *m_pDialog = nullptr;
    // The rows hold pointers into these.
    QList<QImage *> m_pictures;
    QList<QImage *> m_photos;
    QImage *m_pPresence = nullptr;
    QImage *m_pStatus = nullptr;
    QImage *m_pArrowClosed = nullptr;
    QImage *m_pArrowOpen = nullptr;
    QImage *m_pCheckOff = nullptr;
    QImage *m_pCheckOn = nullptr;
    QImage *m_pButton = nullptr;
    QImage *m_pButtonHover = nullptr;
    QImage *m_pMute = nullptr;
    QTemporaryDir m_dir;
};
