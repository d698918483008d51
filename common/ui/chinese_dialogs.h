#pragma once

class QCoreApplication;
class QDialogButtonBox;
class QMessageBox;

// Qt's own dialogs speak Chinese: installChineseTranslations() loads Qt's Chinese translation
// (qtbase_zh_CN.qm from Qt's translations folder) into the application; false when it is not
// installed there. It also makes Chinese (China) the default locale and supplies the few texts of
// the file pickers that Qt's translation lacks. Call once at start-up, before the first window.
bool installChineseTranslations(QCoreApplication &app);

// The Chinese text of each standard button ("确定", "取消", "是", "否", "打开", "保存"...), set on
// the buttons of a box whether or not the translation is loaded, so that the ledger's own prompts
// never show English.
void setChineseButtonTexts(QDialogButtonBox *buttons);
void setChineseButtonTexts(QMessageBox *box);
