; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of ZEVA (made by makensis from cmake/windows.cmake):
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSTAGE=FOLDER -DOUTFILE=SETUP.exe [-DSIGN=tools/sign-windows] zeva.nsi
; STAGE holds zeva.exe, zeva.com, NUTZER40.DAT, zeva.ico, ANLEITUNG.txt,
; LICENSE.txt and FONT-LICENSE.txt. It installs for the user alone, without
; administrator rights, into %LOCALAPPDATA%\Programs\ZEVA; the teacher's
; tests and settings live in Dokumente\ZEVA, which the uninstaller leaves
; unless asked to remove it. Silent: SETUP.exe /S [/D=FOLDER]; exit status 2
; when ZEVA still runs from the folder.
; A 64-bit installer, as ZEVA is a 64-bit program.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

; make windows-signed: the uninstaller and the installer signed as they are
; written (SIGN is tools/sign-windows).
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"'
  !finalize '"${SIGN}" "%1"'
!endif

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEVA"
!define PUBLISHER "ZEVA-Projekt"
!define FILE_TYPE "ZEVA.Testdatei"

Name "ZEVA ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\ZEVA"
InstallDirRegKey HKCU "Software\ZEVA" "Programmordner"
BrandingText "ZEVA ${VERSION}"
Icon "${STAGE}/zeva.ico"
UninstallIcon "${STAGE}/zeva.ico"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "ZEVA"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "ZEVA ${VERSION} - Installation"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "GNU GPL Version 3 oder neuer"

!define MUI_ICON "${STAGE}/zeva.ico"
!define MUI_UNICON "${STAGE}/zeva.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\zeva.exe"
!define MUI_FINISHPAGE_RUN_TEXT "ZEVA jetzt starten"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\ANLEITUNG.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Die Anleitung lesen"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; The program folder's ZEVA must not run while its files are replaced or
; removed: a program that runs holds its file, which then opens for no
; writing. Asked again until it has ended; silent, or given up: exit 2.
!macro WaitForZeva un
Function ${un}WaitForZeva
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\zeva.exe"
      Return
    ${EndIf}
    ClearErrors
    FileOpen $0 "$INSTDIR\zeva.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "ZEVA läuft noch ($INSTDIR\zeva.exe).$\r$\n$\r$\nBitte ZEVA beenden (Beenden im Menü) und dann »Wiederholen« wählen." /SD IDCANCEL IDRETRY again
    SetErrorLevel 2
    Quit
    again:
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForZeva ""
!insertmacro WaitForZeva "un."

Section "ZEVA (Programm und Anleitung)" SecProgram
  SectionIn RO
  Call WaitForZeva
  SetOutPath "$INSTDIR"
  File "${STAGE}/zeva.exe"
  File "${STAGE}/zeva.com"
  File "${STAGE}/NUTZER40.DAT"
  File "${STAGE}/ANLEITUNG.txt"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/FONT-LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The teacher's folder: tests, settings, tables and printouts.
  CreateDirectory "$DOCUMENTS\ZEVA"
  SetOutPath "$DOCUMENTS\ZEVA"
  CreateShortCut "$SMPROGRAMS\ZEVA.lnk" "$INSTDIR\zeva.exe" "" "$INSTDIR\zeva.exe" 0 SW_SHOWNORMAL "" "ZEVA - Auswertung von Klassenarbeiten"
  CreateShortCut "$SMPROGRAMS\ZEVA-Anleitung.lnk" "$INSTDIR\ANLEITUNG.txt"
  WriteRegStr HKCU "Software\ZEVA" "Programmordner" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "ZEVA"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zeva.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Comments" "Auswertung von Klassenarbeiten und Klausuren"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Testdateien (.seq) mit ZEVA öffnen" SecFiles
  WriteRegStr HKCU "Software\Classes\.seq" "" "${FILE_TYPE}"
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}" "" "ZEVA-Testdatei"
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}\DefaultIcon" "" "$INSTDIR\zeva.exe,0"
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}\shell\open\command" "" '"$INSTDIR\zeva.exe" "%1"'
  ; Explorer shows the new file type at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "Verknüpfung auf dem Desktop" SecDesktop
  SetOutPath "$DOCUMENTS\ZEVA"
  CreateShortCut "$DESKTOP\ZEVA.lnk" "$INSTDIR\zeva.exe" "" "$INSTDIR\zeva.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "ZEVA selbst, die mitgelieferten Einstellungen, die Anleitung und ein Eintrag im Startmenü."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecFiles} "Ein Doppelklick auf eine Testdatei (.seq) öffnet sie in ZEVA."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "ZEVA auch auf dem Desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  Call un.WaitForZeva
  Delete "$INSTDIR\zeva.exe"
  Delete "$INSTDIR\zeva.com"
  Delete "$INSTDIR\NUTZER40.DAT"
  Delete "$INSTDIR\ANLEITUNG.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\FONT-LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\ZEVA.lnk"
  Delete "$SMPROGRAMS\ZEVA-Anleitung.lnk"
  Delete "$DESKTOP\ZEVA.lnk"
  ; The file type only where it is still ZEVA's.
  ReadRegStr $0 HKCU "Software\Classes\.seq" ""
  ${If} $0 == "${FILE_TYPE}"
    DeleteRegKey HKCU "Software\Classes\.seq"
  ${EndIf}
  DeleteRegKey HKCU "Software\Classes\${FILE_TYPE}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\ZEVA"
  ; The teacher's tests and settings only when asked (silent: kept).
  ${If} ${FileExists} "$DOCUMENTS\ZEVA\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Ihre Tests, Einstellungen und Ausdrucke im Ordner$\r$\n$DOCUMENTS\ZEVA$\r$\nbleiben erhalten.$\r$\n$\r$\nSollen sie auch gelöscht werden?" /SD IDNO IDNO keep
    RMDir /r "$DOCUMENTS\ZEVA"
    keep:
  ${EndIf}
SectionEnd
