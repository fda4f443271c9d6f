#pragma once
// The printer set-up hub: sections of the ways to find a printer (recent,
// local, server printers), each row opening its screen, and a footer button
// that starts the set-up wizard. Rows appear for the screens this build has;
// the footer shows when a wizard is available. Holds no printer state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

namespace ui {
class GradientLayer;
class ImageView;
class Label;
}  // namespace ui
class WizardButton;

class SetupPrinterController : public CustomTableViewController {
 public:
  using Maker = std::function<std::shared_ptr<ui::ViewController>()>;
  struct Row {
    std::string image;
    std::string text;
    Maker make;
    // The printers menu opens it as a list with its own detail column.
    bool splitMenu = false;
  };
  struct Section {
    std::string title;
    std::vector<Row> rows;
  };

  SetupPrinterController();

  // The ways to a printer this build offers, by section; the printers menu
  // of the button-grid main menu lists the same.
  static std::vector<Section> destinations();

  // Makes the set-up wizard's screen; set by start-up when the wizard exists.
  static void setWizardControllerMaker(Maker maker);

  const std::vector<Section>& sections() const { return sections_; }
  const std::shared_ptr<ui::View>& footer() const { return footer_; }
  const std::shared_ptr<ui::View>& bottomBar() const { return bottomBar_; }
  const std::shared_ptr<WizardButton>& btnWizard() const { return btnWizard_; }
  const std::shared_ptr<ui::ImageView>& wizardImage() const { return wizardImage_; }
  const std::shared_ptr<ui::Label>& wizardTitle() const { return wizardTitle_; }
  const std::shared_ptr<ui::Label>& wizardSub() const { return wizardSub_; }
  const std::shared_ptr<ui::GradientLayer>& gradient() const { return gradient_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void btnWizard_Touched();

  int numberOfSectionsInTableView(ui::TableView& table) override;
  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<std::string> tableView_titleForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  std::optional<double> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  void buildFooter();

  std::vector<Section> sections_;
  // Whether the rows were last loaded for the upright tablet, whose cells
  // are taller.
  bool rowsUpright_ = false;
  std::shared_ptr<ui::View> footer_;
  std::shared_ptr<ui::View> bottomBar_;
  std::shared_ptr<ui::ImageView> wizardImage_;
  std::shared_ptr<WizardButton> btnWizard_;
  std::shared_ptr<ui::Label> wizardTitle_;
  std::shared_ptr<ui::Label> wizardSub_;
  std::shared_ptr<ui::GradientLayer> gradient_;
};

}  // namespace quorlane
