#pragma once

#include <QWidget>

// Placeholder window; its owner fills it in.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
};
