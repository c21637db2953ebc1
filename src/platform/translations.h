#pragma once
// Qt's own texts in Chinese: the buttons of standard message boxes (确定,
// 取消, 是, 否) and the file, print, page-setup and folder dialogs, whatever
// the user's locale.  Number and date texts are not touched: the program
// writes and reads them in its own formats.
class QCoreApplication;

namespace tessaly {

// Loads the system Qt's qtbase_zh_CN translations into the application.
// False (and Qt's English texts stay) when the file is not installed.
bool InstallChineseTranslations(QCoreApplication* app);

}  // namespace tessaly
