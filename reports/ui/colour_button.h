#pragma once

#include "reports/core/report_table.h"

#include <QPushButton>

class Prompter;

// A colour picker: a button showing its colour; a click asks for another through the prompter.
class ColourButton : public QPushButton {
    Q_OBJECT

public:
    ColourButton(Prompter &prompter, QWidget *parent = nullptr);

    ColourRef colour() const { return m_colour; }
    void setColour(ColourRef colour);

signals:
    void colourChosen(ColourRef colour);

private:
    void choose();

    Prompter &m_prompter;
    ColourRef m_colour = White;
};
