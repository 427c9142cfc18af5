/*
 * Three factories share one helper that sets icon, title and text and leaves the other fields at
 * their defaults, so buttons are added afterwards.
 */
#include "boxwords.h"

namespace {

BoxWords made(BoxWords::Icon icon, const QString &title, const QString &text)
{
    BoxWords words;
    words.icon = icon;
    words.title = title;
    words.text = text;
    return words;
}

} // namespace

BoxWords BoxWords::information(const QString &title, const QString &text)
{
    return made(Icon::Information, title, text);
}

BoxWords BoxWords::warning(const QString &title, const QString &text)
{
    return made(Icon::Warning, title, text);
}

BoxWords BoxWords::critical(const QString &title, const QString &text)
{
    return made(Icon::Critical, title, text);
}

int BoxWords::addButton(const QString &text, Role role)
{
    buttons.append({text, role});
    // The new button is last, so the first call gives 0.
    return int(buttons.size()) - 1;
}
