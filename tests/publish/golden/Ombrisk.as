package
{
    import flash.events.Event;
    import flash.utils.*;
    import flash.system.*;
    import flash.display.*;
    import flash.geom.Point;
    import flash.events.*;
    import com.quarnell.ombrisk3d.MyScene;
    import com.quarnell.ombrisk3d.KOmbrisk3D;
    [SWF(width = "660", height = "310", backgroundColor = "#1A2B3C", frameRate = "30")]
    public class Ombrisk extends MovieClip
    {
        [Embed(source = "../lib/MyScene.dat", mimeType = "application/octet-stream")]
        private var scene:Class;

        private var m_ombrisk:KOmbrisk3D;

        public function Ombrisk()
        {
            addEventListener(Event.ADDED_TO_STAGE, addedToStageEvent);
        }
        private function addedToStageEvent(e:Event):void
        {
            removeEventListener(Event.ADDED_TO_STAGE, addedToStageEvent);
            stage.scaleMode = StageScaleMode.NO_SCALE;
            stage.align = StageAlign.TOP_LEFT;
            stage.focus = this;

            m_ombrisk = new KOmbrisk3D(this);

            m_ombrisk.addEventListener(KOmbrisk3D.STAGE3D_INITIALIZATION_FINISHED, Stage3DInitializationFinished);
            m_ombrisk.InitializeStage3D();
        }
        private function Stage3DInitializationFinished(e:Event):void
        {
            m_ombrisk.removeEventListener(KOmbrisk3D.STAGE3D_INITIALIZATION_FINISHED, Stage3DInitializationFinished);
            m_ombrisk.addEventListener(KOmbrisk3D.SET_SCENE_FINISHED, SetSceneFinished);
            m_ombrisk.SetScene(new scene());
        }
        private function SetSceneFinished(e:Event):void
        {
            m_ombrisk.removeEventListener(KOmbrisk3D.SET_SCENE_FINISHED, SetSceneFinished);
            m_ombrisk.addEventListener(KOmbrisk3D.INITIALIZATION_FINISHED, InitializationFinished);
            m_ombrisk.Initialize();
        }
        private function InitializationFinished(e:Event):void
        {
            m_ombrisk.removeEventListener(KOmbrisk3D.INITIALIZATION_FINISHED, InitializationFinished);
            //################################
            //here is the end of initialization
            //################################
        }
    }
};
