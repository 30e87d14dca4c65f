#pragma once

#include <array>
#include <string>

// The course of a headless run, one CSV row per simulated minute, for plotting the balance curve.
class Timeline {
  public:
    static constexpr const char* kHeader =
        "minute,money,income_per_minute,depth,floors,miners,hire,minecart,conveyor,merge,income,loose,stack,"
        "slowest";

    struct Row {
        int minute = 0;
        int money = 0;
        long long incomePerMinute = 0;  // paid during the minute that ends here
        float depth = 0;
        int floors = 0;
        int miners = 0;
        std::array<int, 5> levels{};   // hire, minecart, conveyor, merge, income
        long long loose = 0;           // loose pieces in the mine: thrown, not yet in the minecart
        long long stack = 0;           // pieces on the pile at the conveyor's foot
        const char* slowest = "crew";  // the stage that holds the mine back
    };

    // Writes the header to the file, so that a path that cannot be written fails before the run; false
    // with the reason. The file is created or, when it is a regular file, replaced: a symbolic link, a
    // folder, a device or a FIFO at the path is refused and left as it is.
    bool Open(const std::string& path, std::string& error);
    void Add(const Row& row);
    // Replaces the file with the header and every row; false with the reason.
    bool Write(std::string& error) const;

    const std::string& text() const { return text_; }

  private:
    std::string path_;
    std::string text_;
};
