#pragma once
// The row colour map: highlight value -> {foreground, background} RGB, read from the
// file store (ZR_RGBMAP_FILE, or /etc/zr/zrrgbm.conf) and then the user store "zrmon",
// group "RGB_MAP", keys "0".."61". An entry of the user store replaces the file's.

#include <QHash>
#include <QString>

#include <optional>

class Config;

class RgbMap {
public:
    struct Pair {
        unsigned fg = 0;
        unsigned bg = 0;
        bool operator==(const Pair&) const = default;
    };

    static constexpr int KeyCount = 62;
    static constexpr unsigned FallbackFg = 0xF0F0F0;
    static constexpr unsigned FallbackBg = 0x0F0F0F;

    // Reads both stores.
    static RgbMap load();
    // The path of the file store.
    static QString filePath();
    // One value as the map reads it; nullopt for an empty value.
    static std::optional<Pair> parse(const QString& value);

    void read(Config& store);
    std::optional<Pair> entry(unsigned long highlight) const;
    int size() const { return static_cast<int>(m_pairs.size()); }

private:
    QHash<int, Pair> m_pairs;
};
