#pragma once

#include <QLabel>

class QMovie;

// The waiting animation of the client's lists and pages.
class CKxLoading : public QLabel
{
    Q_OBJECT
public:
    explicit CKxLoading(QWidget *parent = nullptr);
    ~CKxLoading() override;

    void start();
    void stop();
    QMovie *movie() const { return m_pMovie; }

private:
    QMovie *m_pMovie = nullptr;
};
