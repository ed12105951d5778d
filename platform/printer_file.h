// The printer device: the file or device named by FONTEVAL_PRINTER
// (fonteval.prn in the current directory when unset or empty), opened for
// appending when the first printer byte comes. Bytes go out exactly as
// printed, buffered until flush().
//
// A printer that cannot be opened or written turns printing off: further
// bytes are dropped, and failed() tells the console once, so that it can say
// so on the screen (kPrinterFailedText).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char kPrinterFailedText[] = "\r\nPRINTER NOT AVAILABLE, PRINTING IS OFF\r\n";

class PrinterFile {
public:
    static constexpr size_t kCapacity = 4096;

    // One printed byte; opens the printer at the first. After a failure,
    // nothing.
    void put(uint8_t c);
    bool full() const { return size_ == kCapacity; }
    // The buffered bytes to the printer.
    void flush();
    // True once after the printer has failed.
    bool take_failure();
    // Closes the printer (buffered bytes are written first).
    void close();

private:
    void open();
    void fail();

    int fd_ = -1;
    bool off_ = false;
    bool failure_told_ = true;
    char buffer_[kCapacity] = {};
    size_t size_ = 0;
};
