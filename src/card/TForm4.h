#pragma once

#include <QWidget>

// Placeholder window; its owner fills it in.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
};
