#pragma once

#include <QWidget>

class QPushButton;

// The line above the package list that says how it is narrowed, each part a button for the
// pen: the section shown ("Games (12)", or every section), which opens the chooser of
// sections, and the libraries that the list of all leaves out ("Libraries are hidden: 110"),
// which shows them, or hides them again. A part with nothing to say is not shown, nor is the
// line when neither has.
class SectionBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int buttonHeight = 40;

    explicit SectionBar(const QFont &font, QWidget *parent = nullptr);

    // SECTION empty hides the section's part, LIBRARIES empty the libraries' part.
    void setTexts(const QString &section, const QString &libraries);

    QPushButton *sectionButton() const { return m_section; }
    QPushButton *librariesButton() const { return m_libraries; }

signals:
    void sectionTapped();
    void librariesTapped();

private:
    QPushButton *m_section;
    QPushButton *m_libraries;
};
