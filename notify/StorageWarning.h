#pragma once
// The card stops taking messages once its storage is full, so the user is
// warned while there is still room: once when the storage reaches 90 per
// cent, again only after it has dropped below that.
namespace korven::notify {

// used of total at or above 90 per cent; never for an unknown total.
bool nearlyFull(int used, int total);

class StorageWarning {
public:
    // A new reading; true when it is the one to warn about.
    bool update(int used, int total);

private:
    bool m_warned = false;
};

}  // namespace korven::notify
