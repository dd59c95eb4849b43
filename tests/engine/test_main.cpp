#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // Dates are formatted by the locale; the expected files use the C locale's forms.
    std::setlocale(LC_ALL, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
