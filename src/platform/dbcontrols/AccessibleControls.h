#pragma once

class QAbstractButton;
class QComboBox;
class QLabel;

// What screen readers meet in the program's controls. Every control keeps its accessible name (its
// caption or label), whatever it shows; what it shows is its value; and every action a screen reader
// offers on it does what a click does.

// A drop-down box named by its accessible name (its label) rather than by the entry it shows, which
// is its value.
void nameByLabel(QComboBox *box);

// A label that shows a value: named by its accessible name (the caption of its row), with its text
// as its value, readable as text.
void announceAsValue(QLabel *label);

// A button whose every action ("Press", and "Toggle" where it is checkable) clicks it, so that a
// screen reader runs its handler as the mouse does instead of only ticking it.
void clickOnEveryAction(QAbstractButton *button);
