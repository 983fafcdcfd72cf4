// The player's two balances, each never below 0 and never wrapping round: the puzzle's coins,
// kept in the settings store (the puzzle and its rewards pay them in, the store spends them), and
// the menu's "gamecoins" in the device preference store (the driving mode pays its wins in, the
// garage spends them).
#pragma once

namespace Tarnwick::Purse {

// 0 while the settings are not loaded; a count saved below 0 reads as 0.
int Coins();
void SetCoins(int value);
void Collect(int amount);
void Spend(int amount);

int GameCoins();
void AddGameCoins(int amount);

}  // namespace Tarnwick::Purse
