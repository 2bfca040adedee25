/*
 * Builds a LoadGameMenu on the "history" menu file with its flag true.
 */
#include "game/frontend/HistoryScreen.h"

HistoryScreen::HistoryScreen() : LoadGameMenu(kMenuFile, true) {}
