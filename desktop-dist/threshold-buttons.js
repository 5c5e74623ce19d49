// The threshold buttons' rules, without DOM: each button's caption from its option, and
// when the buttons must follow the hidden select again.

// "−72 dB · empfindlich" gives "−72 dB": the level alone, the word stays in the title.
export function thresholdCaption(optionText) {
  return optionText.split('·')[0].trim();
}

// Each button is pressed exactly when it stands for the select's value, and disabled
// exactly when the select is.
export function thresholdButtonStates(thresholds, value, disabled) {
  return thresholds.map((threshold) => ({ active: threshold === value, disabled }));
}

// Remembers the select's (value, disabled) as the buttons last showed it; says whether
// the select has moved away from that since.
export function createShownPair() {
  let shown = null;
  return (value, disabled) => {
    if (shown && shown.value === value && shown.disabled === disabled) return false;
    shown = { value, disabled };
    return true;
  };
}
