#pragma once

#include <QWidget>

// Placeholder window; its owner fills it in.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
};
