; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer, built by make-installer with Debian's makensis from
; the deployed program folder. It puts that folder into Program Files, a
; Start-menu entry and an entry in "Apps" (the uninstaller's registry key),
; and changes nothing else. The uninstaller takes away exactly what this
; put there; the program's copy of the encoder front in the user's Videos
; folder goes too, but only while it is still that copy, and nothing the
; user made there.
;
; Defined by make-installer: VERSION, OUTFILE, ICON, FILES (the install
; lines, one File per deployed file), UNFILES (their Delete and RMDir lines).

Unicode true
; 64-bit only, as the program is: a 64-bit installer does not start elsewhere.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define NAME "Vexor Video Converter"
!define PUBLISHER "The Vexor Video Converter developers"
!define PROGRAM "vexor-video-converter.exe"
; The key in "Apps"; the folder for converted videos in Videos has the same name.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VexorVideoConverter"
!define WORK_FOLDER "${NAME}"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "${NAME} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${NAME} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

Section "Install"
    SetShellVarContext all
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; Started from the menu, the program works in the user's Videos folder
    ; (its own start-up step); started here, in its own folder, it knows to.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${PROGRAM}",0'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The program copies the front into the user's work folder; that copy keeps
; the installed front's size and last written time (Windows' CopyFile keeps
; it), so a file with both is still our copy. Anything else there is the
; user's and stays, and so does the folder unless it is empty then.
Function un.RemoveFrontCopy
    SetShellVarContext current
    StrCpy $R0 "$VIDEOS\${WORK_FOLDER}"
    IfFileExists "$R0\ffmpeg.exe" 0 done
    GetFileTime "$INSTDIR\ffmpeg.exe" $R1 $R2
    GetFileTime "$R0\ffmpeg.exe" $R3 $R4
    ${GetSize} "$INSTDIR" "/M=ffmpeg.exe /S=0B /G=0" $R5 $1 $2
    ${GetSize} "$R0" "/M=ffmpeg.exe /S=0B /G=0" $R6 $1 $2
    ${If} $R1 == $R3
    ${AndIf} $R2 == $R4
    ${AndIf} $R5 == $R6
        Delete "$R0\ffmpeg.exe"
    ${EndIf}
done:
    RMDir "$R0"
    ; The front's notes of conversions under way, one file each while it
    ; runs: the folders go once empty; a note left by a conversion that was
    ; cut off stays with them, for the front to clear up.
    RMDir "$LOCALAPPDATA\vexor-video-converter\partials"
    RMDir "$LOCALAPPDATA\vexor-video-converter"
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    SetShellVarContext all
    Call un.RemoveFrontCopy
    Delete "$SMPROGRAMS\${NAME}.lnk"
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; The uninstaller runs from a copy of itself in a folder of the user's
    ; temporary folder, so that its own file above can go. Windows removes
    ; that copy at its next start, as NSIS asks it to before this runs; the
    ; folder, asked for first, is not empty then and would stay: asked for
    ; again here, after the copy. RMDir takes only an empty folder.
    ${If} $EXEDIR != $INSTDIR
        RMDir /REBOOTOK "$EXEDIR"
    ${EndIf}
SectionEnd
