import com.quarnell.ombrisk3d.KOmbrisk3D;
import flash.display.MovieClip;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.events.Event;

/**
 * The document class of the movie: plays the scene of the movie's own data
 * with the runtime, in the three steps a developer's main class takes too.
 */
class Ombrisk3DSWF extends MovieClip {
	var m_ombrisk:KOmbrisk3D;

	public function new() {
		super();
		if (flash.Lib.current == null) {
			// The player made this clip the root of the movie. The language
			// runtime starts through its boot class, which is not the root
			// here; once it has initialised it calls main().
			flash.Lib.current = this;
			var boot:Dynamic = untyped __global__["flash.utils.getDefinitionByName"]("haxe");
			untyped __new__(boot);
		}
	}

	static function main() {
		var root = Std.downcast(flash.Lib.current, Ombrisk3DSWF);
		if (root == null) {
			// Played as a plain compiler output whose boot class is the root.
			root = new Ombrisk3DSWF();
			flash.Lib.current.addChild(root);
		}
		if (root.stage != null)
			root.Start();
		else
			root.addEventListener(Event.ADDED_TO_STAGE, root.AddedToStage);
	}

	function AddedToStage(e:Event):Void {
		removeEventListener(Event.ADDED_TO_STAGE, AddedToStage);
		Start();
	}

	function Start():Void {
		stage.scaleMode = StageScaleMode.NO_SCALE;
		stage.align = StageAlign.TOP_LEFT;
		m_ombrisk = new KOmbrisk3D(this);
		m_ombrisk.addEventListener(KOmbrisk3D.STAGE3D_INITIALIZATION_FINISHED, Stage3DInitializationFinished);
		m_ombrisk.InitializeStage3D();
	}

	function Stage3DInitializationFinished(e:Event):Void {
		m_ombrisk.removeEventListener(KOmbrisk3D.STAGE3D_INITIALIZATION_FINISHED, Stage3DInitializationFinished);
		m_ombrisk.addEventListener(KOmbrisk3D.SET_SCENE_FINISHED, SetSceneFinished);
		m_ombrisk.SetScene(new Ombrisk3DSWF_sceneInfo());
	}

	function SetSceneFinished(e:Event):Void {
		m_ombrisk.removeEventListener(KOmbrisk3D.SET_SCENE_FINISHED, SetSceneFinished);
		m_ombrisk.Initialize();
	}
}
