; The Windows installer: both programs and their data files under Program
; Files, a Start-menu entry, an uninstaller listed in Windows' Apps, and
; (when ticked) .phd, .tr2 and .tub files opened with Halvesk.
; makensis -DVERSION=1.0 -DBUILD=<folder with the .exe files> -DOUTFILE=<setup.exe> halvesk.nsi
; A 64-bit installer for the 64-bit programs (it also runs under a 64-bit-only wine).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define APP "Halvesk"
!define PROGID "Halvesk.Level"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvesk"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "Software\Quorvane\Halvesk" "InstallDir"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "CompanyName" "Quorvane"
VIAddVersionKey "FileDescription" "${APP} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Quorvane"

!define MUI_ICON "${BUILD}\halvesk.ico"
!define MUI_UNICON "${BUILD}\halvesk.ico"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\halvesk.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Halvesk needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Halvesk (required)" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${BUILD}\halvesk.exe"
  File "${BUILD}\halvesk-cli.exe"
  File "${BUILD}\trresources.lst"
  File "${BUILD}\soundnames.lst"
  File "${BUILD}\effectnames.lst"
  File "${BUILD}\Readme.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Quorvane\Halvesk" "InstallDir" "$INSTDIR"

  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\halvesk.exe"

  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "Quorvane"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\halvesk.exe"
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
SectionEnd

; An extension is taken only when no other program holds it, or when it
; was ours; Halvesk is always offered under "Open with".
!macro TakeExtension EXT
  WriteRegStr HKLM "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}" ""
  ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
  ${If} $0 == ""
  ${OrIf} $0 == "${PROGID}"
    WriteRegStr HKLM "Software\Classes\${EXT}" "" "${PROGID}"
  ${EndIf}
!macroend

!macro GiveBackExtension EXT
  DeleteRegValue HKLM "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}\OpenWithProgids"
  ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKLM "Software\Classes\${EXT}" ""
  ${EndIf}
  DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}"
!macroend

Section /o "Open .phd, .tr2 and .tub files with Halvesk" SecAssociate
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Tomb Raider level"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\halvesk.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\halvesk.exe" "%1"'
  !insertmacro TakeExtension ".phd"
  !insertmacro TakeExtension ".tr2"
  !insertmacro TakeExtension ".tub"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\halvesk.exe"
  Delete "$INSTDIR\halvesk-cli.exe"
  Delete "$INSTDIR\trresources.lst"
  Delete "$INSTDIR\soundnames.lst"
  Delete "$INSTDIR\effectnames.lst"
  Delete "$INSTDIR\Readme.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  SetShellVarContext all
  Delete "$SMPROGRAMS\${APP}.lnk"

  !insertmacro GiveBackExtension ".phd"
  !insertmacro GiveBackExtension ".tr2"
  !insertmacro GiveBackExtension ".tub"
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  DeleteRegKey HKLM "${UNINSTKEY}"
  DeleteRegKey HKLM "Software\Quorvane\Halvesk"
  DeleteRegKey /ifempty HKLM "Software\Quorvane"
SectionEnd
