#pragma once

/* The keys as texts name them. They are inserted into translated texts as they stand,
   never translated themselves, and every text that names a key takes it from here. */
namespace tc::keys
{

/** Undoes the last edit. */
inline constexpr const char* undo = "Ctrl+Z";

/** Brings an undone edit back (Ctrl+Y does too). */
inline constexpr const char* redo = "Shift+Ctrl+Z";

/** Held while dropping a warp marker: it stays where it is dropped instead of snapping. */
inline constexpr const char* placeFreely = "Alt";

} // namespace tc::keys
