# Sourced by the scripts that make and check the Windows folder: the DLLs
# that Windows itself provides (from Windows 7 on, with the Universal C
# Runtime's api-ms-win-* sets), which the folder must not carry.
windows_system_dlls=(advapi32 authz comctl32 comdlg32 d3d9 d3d11 dwmapi dwrite dxgi gdi32 imm32
                     kernel32 mpr msvcrt netapi32 ntdll ole32 oleaut32 shcore shell32 shlwapi user32
                     userenv uxtheme version winmm ws2_32 wtsapi32)

# Whether DLL (any letter case) is one of Windows' own.
is_system_dll() {
    local dll=${1,,} own
    [[ $dll == api-ms-win-*.dll ]] && return 0
    for own in "${windows_system_dlls[@]}"; do
        [ "$dll" = "$own.dll" ] && return 0
    done
    return 1
}
