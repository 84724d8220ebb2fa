/*
 * Defines the shared names the program reads: the display settings, the paths of the configuration
 * and module files, and the section names looked up in those files.
 */
#include "mainwindow.h"

// Fixed for a build; every comparison with them ignores case.
QString brandName = QStringLiteral("Telvar");
QString logoName = QStringLiteral("Default");

QString currentLanguage = QStringLiteral("Chinese");
// The paths are relative, so they resolve against the working directory.
QString configFileName = QStringLiteral("Config/config.xml");
QString moduleFileName = QStringLiteral("Model/module.xml");
QString sectionConfigAll = QStringLiteral("configall");
QString sectionTools = QStringLiteral("tools");
QString sectionSerial = QStringLiteral("serial");
QString sectionOther = QStringLiteral("other");
QString sectionModuleAll = QStringLiteral("moduleall");
QString sectionType = QStringLiteral("type");
QString sectionCheck = QStringLiteral("check");
QString sectionLogo = QStringLiteral("logo");
QString sectionDebug = QStringLiteral("debug");
QString sectionModelAll = QStringLiteral("modelall");
QString sectionModel = QStringLiteral("model");
// Holds the same text as sectionOther; the two are told apart only by the file they are used with.
QString sectionModelOther = QStringLiteral("other");
QString sectionTree = QStringLiteral("tree");
