#pragma once

#include <QUrl>

#include <functional>

namespace about {

// The maker's web page, opened from the About window's link line.
inline constexpr char16_t kWebSiteAddress[] = u"https://zorvane.example.org/";

// Hands an address to whatever opens web pages; tells whether it was taken.
using UrlOpener = std::function<bool(const QUrl&)>;

// The desktop's own handler of web addresses.
UrlOpener desktopUrlOpener();

// Opening the page is a courtesy: a desktop without a browser leaves everything as it was,
// with no message.
void OpenWebSite(const UrlOpener& openUrl);

}  // namespace about
