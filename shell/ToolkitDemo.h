#pragma once

// A screen that exercises every toolkit control until the main screen
// exists: a tab with three pages (a menu of items; two sliders; buttons
// that open a yes/no dialog, shake, fade, open a missing document and
// choose a file), built under "top" above the start screen's button row.
// Every reaction is reported on standard output, one line each:
//   "Demo layout <name>=<x>,<y> ..."   click points, whenever the size changes
//   "Tab page <i> shown"                once its cross-fade has settled
//   "Menu item '<name>' selected" / "deselected" / "removed"
//   "Slider '<name>' code <c> value <v>"
//   "Dialog opened", "Dialog answered <button name>"
//   "Modal active" / "Modal inactive"
//   "Shake finished scale <s>", "Picture opacity <0|1>", "Note hidden"
//   "Open with system returned <true|false>"   after the failure message box
//   "File chosen '<path>'"              ('' when the file selector is cancelled)
void buildToolkitDemo();
