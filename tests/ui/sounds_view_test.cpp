// The Sounds tab: the level's sound table seen and edited.
#include "support/editor_window.h"

namespace {

// The Sounds tab: the level's sounds as the game reads them; a setting
// edited in place is one undo step; a sound brought from another level
// makes its silent cue play and empties the Problems list; a WAV file
// imported; the unused sounds removed as ticked. Each undoes to the bytes.
TEST_F(EditorExtras, SoundsTabSeesAndEditsTheSoundTable) {
  const std::string path = EditedLevel("sounds.phd", Game::TR1, [](TR2_Nivel& level, EditorState& s) {
    ASSERT_TRUE(AddSoundCommand(level, s, 3, 10 * kBusyAnimation + 5));  // undefined: silent
  });
  const std::string other = dir.File("other.phd");
  WriteBytes(other, CueLevelBytes(1, 0, {9, 8, 7, 6, 5}));
  Open(path);
  const std::vector<uint8_t> opened = LevelNow(Game::TR1);
  w->TabControl1->setCurrentWidget(w->SoundsPage);
  SoundsView* v = w->SoundsPage;
  EXPECT_EQ(Rows(v->ListSounds).size(), 4u);
  EXPECT_EQ(Rows(v->ListSounds)[2][0], "5");
  EXPECT_EQ(Rows(v->ListSounds)[2][2], "2");  // the cues that play it
  EXPECT_TRUE(v->ListSounds->isColumnHidden(8));  // TR3's range
  EXPECT_FALSE(v->SettingsBox->isEnabled());
  const int problems = w->Review->ListProblems->topLevelItemCount();
  // The sound in hand (one the level lacks, typed) stays in hand when the
  // tab's list gets the keyboard: nothing is picked by the focus alone.
  program->Picked.ChooseSound(3);
  EXPECT_EQ(w->SoundInfo->text().toStdString(), "Sound #3: Lara: slipping \u00B7 not defined in this level (silent)");
  w->activateWindow();
  v->ListSounds->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(program->Picked.Sound(), std::optional<int16_t>(3));
  EXPECT_TRUE(v->ListSounds->selectedItems().isEmpty());

  // A setting edited in place: one step, undone to the bytes.
  v->ListSounds->setCurrentItem(v->ListSounds->topLevelItem(3));  // sound 7
  EXPECT_EQ(program->Picked.Sound(), std::optional<int16_t>(7));
  EXPECT_EQ(w->ListBox1->currentRow(), 3);  // the level sound list follows
  ASSERT_TRUE(v->SettingsBox->isEnabled());
  EXPECT_NE(v->SharedNote->text().toStdString().find("#1 shares"), std::string::npos);
  // Typed as a user types it, and applied with Enter; Ctrl+Z then reaches
  // the level's history, the field having nothing typed of its own.
  auto type = [&](QSpinBox* field, const char* text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  };
  const std::string undoBefore = w->Undo1->text().toStdString();
  type(v->VolumeField, "1200");
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Sound # 7 volume 1200");
  QTest::keyClick(v->VolumeField, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Undo1->text().toStdString(), undoBefore) << "the volume edit undone";
  EXPECT_EQ(v->VolumeField->value(), SettingsOf(program->Doc.Level().SoundDetails[1], Game::TR1).Volume);
  QTest::keyClick(v->VolumeField, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Sound # 7 volume 1200");
  // A value past the game's field is refused with its bounds, not cut to
  // fit as it is typed: nothing is committed.
  const std::vector<uint8_t> at1200 = LevelNow(Game::TR1);
  const size_t boxesBefore = prompts.Boxes.size();
  type(v->VolumeField, "99999");
  ASSERT_EQ(prompts.Boxes.size(), boxesBefore + 1);
  EXPECT_NE(prompts.Boxes.back().Text.find("volume 99999 is outside what the field holds (0 to 32767)"), std::string::npos)
      << prompts.Boxes.back().Text;
  EXPECT_EQ(LevelNow(Game::TR1), at1200);
  EXPECT_EQ(v->VolumeField->value(), 1200);
  EXPECT_EQ(Rows(v->ListSounds)[3][6], "1200");
  v->RandomPitchBox->setChecked(true);
  w->Undo1->trigger();
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR1), opened);
  // A value past what the game reads (the fixture's) is shown as stored.
  EXPECT_EQ(v->VolumeField->value(), SettingsOf(program->Doc.Level().SoundDetails[1], Game::TR1).Volume);

  // Sound 5 of the other level, as sound 3 here. The timeline marks the
  // cue of sound 3 silent until then.
  ChooseBusyAnimation();
  auto silentMarks = [&] {
    int silent = 0;
    for (const TimelineMarker& m : w->Timeline->Markers()) silent += m.Silent;
    return silent;
  };
  EXPECT_EQ(silentMarks(), 1);
  prompts.Files.push_back(other);
  std::string note, told;
  int followed = -1, typedKept = -1;
  prompts.Forms.push_back([&](QDialog& d) {
    auto* sound = d.findChild<QComboBox*>("Sound");
    sound->setCurrentIndex(sound->findData(5));
    auto* as = d.findChild<QSpinBox*>("As");
    followed = as->value();  // the ID follows the sound chosen...
    as->setValue(7);
    sound->setCurrentIndex(0);
    sound->setCurrentIndex(sound->findData(5));
    typedKept = as->value();  // ...until the user sets one
    told = d.findChild<QLabel*>("Told")->text().toStdString();
    EXPECT_FALSE(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
    as->setValue(3);
    note = d.findChild<QLabel*>("Note")->text().toStdString();
    return true;
  });
  v->AddFromLevelButton->click();
  EXPECT_EQ(prompts.FormsShown.back(), "Add Sound From Level");
  EXPECT_EQ(followed, 5);
  EXPECT_EQ(typedKept, 7);
  EXPECT_EQ(told, "Sound #7: Lara: holstering guns is defined in this level: tick Replace to redefine it, or choose another ID.");
  EXPECT_EQ(note, "Its 1 sample (49 bytes) will be appended to this level's samples.");
  EXPECT_EQ(w->statusBar()->currentMessage().toStdString(), "Sound #3 defined from other.phd: 1 sample, 49 bytes appended");
  EXPECT_TRUE(SoundDefined(program->Doc.Level(), Game::TR1, 3));
  EXPECT_EQ(Rows(v->ListSounds).size(), 5u);
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), problems - 1);
  EXPECT_NE(w->StatusLine->text().toStdString().find("0 without a sound"), std::string::npos);
  EXPECT_EQ(Rows(w->ListBox1)[2], "Sound #3");
  EXPECT_EQ(silentMarks(), 0);
  // It plays from the level before the save, as it plays in its own.
  TR2_Nivel source;
  ReadLevelBytes(ReadBytes(other), Game::TR1, source);
  const auto here = ReadSoundSamples(SourcesOf(*program), 3);
  const auto there = ReadSoundSamples({source, 1, other, "", SfxIndex{}}, 5);
  ASSERT_TRUE(here && there);
  EXPECT_EQ((*here)[0].Image, (*there)[0].Image);
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR1), opened);
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), problems);
  EXPECT_EQ(silentMarks(), 1);
  w->Redo1->trigger();
  w->Guardar_TR->trigger();
  EXPECT_FALSE(program->Doc.Unsaved());
  const auto saved = ReadSoundSamples(SourcesOf(*program), 3);  // from the file now
  EXPECT_EQ((*saved)[0].Image, (*there)[0].Image);

  // A WAV file as sound 4; a stereo one is refused, saying what it is.
  const std::string wav = dir.File("in.wav");
  WriteBytes(wav, WaveImage({1, 2, 3}, 11025));
  prompts.Files.push_back(wav);
  program->Picked.ChooseSound(std::nullopt);  // no sound in hand: the lowest ID the level lacks is offered
  int offeredId = -1;
  prompts.Forms.push_back([&](QDialog& d) {
    offeredId = d.findChild<QSpinBox*>("As")->value();
    d.findChild<QSpinBox*>("As")->setValue(4);
    d.findChild<QSpinBox*>("Volume")->setValue(900);
    return true;
  });
  v->ImportWavButton->click();
  EXPECT_EQ(offeredId, 2);
  ASSERT_TRUE(SoundDefined(program->Doc.Level(), Game::TR1, 4));
  EXPECT_EQ((*ReadSoundSamples(SourcesOf(*program), 4))[0].Image, WaveImage({1, 2, 3}, 11025));
  std::vector<uint8_t> adpcm = WaveImage({1, 2, 3, 4}, 11025);
  adpcm[20] = 0x11;  // IMA ADPCM: no decoding of it
  WriteBytes(wav, adpcm);
  prompts.Files.push_back(wav);
  const size_t boxes = prompts.Boxes.size();
  v->ImportWavButton->click();
  ASSERT_EQ(prompts.Boxes.size(), boxes + 1);
  EXPECT_NE(prompts.Boxes.back().Text.find("mono 11025 Hz 8-bit IMA ADPCM, which cannot be decoded"), std::string::npos)
      << prompts.Boxes.back().Text;

  // The unused sounds: 0, 1 and 4 (nothing plays them); only the ticked go.
  const std::vector<uint8_t> before = LevelNow(Game::TR1);
  std::vector<std::string> offered;
  prompts.Forms.push_back([&](QDialog& d) {
    auto* list = d.findChild<QListWidget*>("Unused");
    for (int i = 0; i < list->count(); ++i) offered.push_back(list->item(i)->text().toStdString());
    EXPECT_FALSE(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
    list->item(2)->setCheckState(Qt::Checked);
    return true;
  });
  v->RemoveUnusedButton->click();
  EXPECT_EQ(offered, (std::vector<std::string>{"Sound #0: Lara: footstep · 1 sample", "Sound #1: Lara: climbing grunt · 1 sample",
                                               "Sound #4: Lara: landing · 1 sample"}));
  EXPECT_FALSE(SoundDefined(program->Doc.Level(), Game::TR1, 4));
  EXPECT_TRUE(SoundDefined(program->Doc.Level(), Game::TR1, 0));
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Remove 1 Unused Sound");
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR1), before);

  // TR2 and TR3 levels keep no samples: a WAV goes into sound data
  // embedded for TRX, only once Embed is ticked; the Source column tells it.
  prompts.Answers.push_back(Answer::No);
  Open(Level("two.tr2", 2));
  EXPECT_TRUE(v->ImportWavButton->isEnabled());
  EXPECT_NE(v->ImportWavButton->toolTip().toStdString().find("embedded for TRX"), std::string::npos);
  EXPECT_TRUE(v->AddFromLevelButton->isEnabled());
  WriteBytes(wav, WaveImage({1, 2, 3}, 22050));
  bool okWaited = false;
  prompts.Files.push_back(wav);
  prompts.Forms.push_back([&](QDialog& d) {
    auto* embed = d.findChild<QCheckBox*>("Embed");
    auto* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    if (!embed || !embed->isChecked()) return false;
    embed->setChecked(false);
    okWaited = !ok->isEnabled();
    embed->setChecked(true);
    d.findChild<QSpinBox*>("As")->setValue(600);
    return ok->isEnabled();
  });
  v->ImportWavButton->click();
  EXPECT_TRUE(okWaited);
  ASSERT_TRUE(program->Doc.Level().Embedded);
  EXPECT_EQ(program->Doc.Level().Embedded->Name(), "TRXJ version 6");
  ASSERT_TRUE(SoundDefined(program->Doc.Level(), Game::TR2, 600));
  EXPECT_EQ((*ReadSoundSamples(SourcesOf(*program), 600))[0].Image, WaveImage({1, 2, 3}, 22050)) << "played with no MAIN.SFX";
  const QTreeWidgetItem* last = v->ListSounds->topLevelItem(v->ListSounds->topLevelItemCount() - 1);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->text(0).toStdString(), "600");
  EXPECT_EQ(last->text(12).toStdString(), "embedded");
  EXPECT_FALSE(v->ListSounds->isColumnHidden(12));
  w->Undo1->trigger();
  EXPECT_FALSE(program->Doc.Level().Embedded) << "undo takes the new data away";

  // An embedded sound of another level comes with its WAV image, once
  // Embed is ticked; the classic rows leave Range and Pitch empty.
  TR2_Nivel donor;
  ReadLevelBytes(ReadBytes(Level("donor.tr2", 2)), Game::TR2, donor);
  donor.Trailing = Block(TrailerBytes(2, {.Sounds = {{.Id = 450, .Waves = {WaveImage({7, 7, 7}, 11025)}}}}));
  const std::string donorPath = dir.File("embedded-donor.tr2");
  WriteBytes(donorPath, WriteLevelBytes(donor, Game::TR2));
  prompts.Files.push_back(donorPath);
  bool waited = false;
  prompts.Forms.push_back([&](QDialog& d) {
    auto* sound = d.findChild<QComboBox*>("Sound");
    sound->setCurrentIndex(sound->findData(450));
    auto* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    auto* embed = d.findChild<QCheckBox*>("Embed");
    if (!embed) return false;
    waited = !ok->isEnabled();
    embed->setChecked(true);
    return ok->isEnabled();
  });
  v->AddFromLevelButton->click();
  EXPECT_TRUE(waited) << "OK waits for Embed";
  ASSERT_TRUE(SoundDefined(program->Doc.Level(), Game::TR2, 450));
  EXPECT_EQ((*ReadSoundSamples(SourcesOf(*program), 450))[0].Image, WaveImage({7, 7, 7}, 11025));
  const QTreeWidgetItem* classic = v->ListSounds->topLevelItem(0);
  ASSERT_TRUE(classic);
  EXPECT_EQ(classic->text(8).toStdString(), "") << "no range in a classic TR2 record";
}

}  // namespace
