# Cross-compiling for an ATmega328P (Arduino Uno, Nano) with the GNU AVR toolchain.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR avr)
set(AVR_MCU atmega328p CACHE STRING "The AVR microcontroller")

set(CMAKE_C_COMPILER avr-gcc)
set(CMAKE_CXX_COMPILER avr-g++)
set(CMAKE_C_FLAGS_INIT "-mmcu=${AVR_MCU}")
set(CMAKE_CXX_FLAGS_INIT "-mmcu=${AVR_MCU}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mmcu=${AVR_MCU}")
# No program can be linked for the target before the project is configured.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
